/*
 * Builds the record window for the Operator table, with a grid and editors for the ID, login name,
 * password and permission group. reloadLookups reads PowerGroup once into two places. The combo
 * box gets choices that show only the group IDs. m_groupNames maps each ID to its name, and it
 * feeds both the grid's group column and the label beside the combo box. The password editor
 * raises unencodable for text it cannot store, and the window answers with a refusal that names
 * the characters to use instead.
 */
#include "Tfmjc_operator.h"

#include "app/AppContext.h"
#include "ui/recordwindow/FieldEditors.h"
#include "ui/recordwindow/ShiftedPasswordEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace kirn::admin {

Tfmjc_operator::Tfmjc_operator(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("Operator"), QStringLiteral("登录员设置"), parent)
    , m_password(new ShiftedPasswordEdit)
    , m_group(new LookupComboBox)
    , m_groupName(new QLabel)
{
    setPanelTitle(QStringLiteral("登录员设置"));
    setGridColumns({GridColumn(QStringLiteral("OperatorID"), QStringLiteral("工号")),
                    GridColumn(QStringLiteral("OperatorLoginName"), QStringLiteral("登录|用户名")),
                    GridColumn(QStringLiteral("OperatorPowerGroupID"), QStringLiteral("登录|权限组"))
                        .withLookup([this](const QVariant &code) {
                            // m_groupNames stays empty until reloadLookups has run. An ID with no
                            // entry, for example before loading or for a group no longer in
                            // PowerGroup, shows its raw code rather than a blank cell.
                            const QString name = m_groupNames.value(code.toString());
                            return name.isEmpty() ? code.toString() : name;
                        })});
    QLineEdit *code = addTextEdit(QStringLiteral("工  号："), QStringLiteral("DBEdtid"), QStringLiteral("OperatorID"), 6);
    QLineEdit *name = addTextEdit(QStringLiteral("登录名："), QStringLiteral("DBEdtname"), QStringLiteral("OperatorLoginName"), 10);

    // The stored form has one character per GBK byte, so the column width is a character count.
    m_password->setObjectName(QStringLiteral("DBEdtpwd"));
    m_password->setMaxLength(10);
    addEditor(QStringLiteral("密  码："), m_password, QStringLiteral("OperatorPassword"),
              new QLabel(QStringLiteral("(六位字符或数字)")));
    // The refusal passes m_password along with the message, so it concerns that editor.
    connect(m_password, &ShiftedPasswordEdit::unencodable, this, [this] {
        refuse(QStringLiteral("密码中含有无法保存的字符，请换用字母、数字或常用汉字!"), m_password);
    });

    m_group->setObjectName(QStringLiteral("dbedtgroupid"));
    m_groupName->setObjectName(QStringLiteral("DBText1"));
    addEditor(QStringLiteral("权限号："), m_group, QStringLiteral("OperatorPowerGroupID"), m_groupName);
    connect(m_group, &LookupComboBox::valueChanged, this, &Tfmjc_operator::showGroupName);

    setKeyAndNameEdits(code, name);
    requireText(QStringLiteral("OperatorPassword"), QStringLiteral("密码不能为空!"), m_password);
    requireText(QStringLiteral("OperatorPowerGroupID"), QStringLiteral("权限组不能为空，请选择权限组!"), m_group);
}

void Tfmjc_operator::reloadLookups()
{
    QSqlQuery q(context().database());
    // If the query fails, the method returns before clear(), so the earlier choices and names stay
    // as they were.
    if (!q.exec(QStringLiteral("SELECT PowerGroupID, PowerGroupName FROM PowerGroup ORDER BY PowerGroupID")))
        return;
    QList<QPair<QString, QString>> choices;
    m_groupNames.clear();
    while (q.next()) {
        const QString id = q.value(0).toString();
        // The ID serves as both the stored value and the shown text. The readable name goes only
        // into m_groupNames.
        choices.append({id, id});
        m_groupNames.insert(id, q.value(1).toString());
    }
    m_group->setChoices(choices);
    // The selected ID may now have a different name, or none, so the label is refreshed.
    showGroupName();
    grid()->viewport()->update(); // the group names in the grid
}

void Tfmjc_operator::showGroupName()
{
    // QHash::value gives an empty string for an unknown or empty ID, so the label is cleared
    // rather than left stale.
    m_groupName->setText(m_groupNames.value(m_group->value().toString()));
}

} // namespace kirn::admin
