/*
 * Builds the record window for the Server table. A single LookupComboBox, m_serviceType, does two
 * jobs: it is the editor for SerTypeID, and through textOf it is the source of the grid's
 * type-name column. Because the column reads the box's current choices, reloadLookups only has to
 * reload the box from ServerClass and repaint the grid. fillNewRow gives each new row a price of
 * zero and a clear special flag. The price editor's range and the saved-value check use the same
 * bounds.
 */
#include "Tfmjc_server.h"

#include "app/AppContext.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>

namespace kirn::admin {

Tfmjc_server::Tfmjc_server(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("Server"), QStringLiteral("基础档案－服务设置"), parent)
    , m_serviceType(new LookupComboBox)
{
    // The lambda captures this plain pointer by value, so it depends only on the combo box and not
    // on the window object.
    LookupComboBox *types = m_serviceType;
    // SerTypeID is bound to two columns: one shows the raw code, the other shows the name that the
    // combo box's choices give for that code.
    setGridColumns({GridColumn(QStringLiteral("ServerID"), QStringLiteral("编号")).withFooterText(QStringLiteral("记录数")),
                    GridColumn(QStringLiteral("SerTypeID"), QStringLiteral("服务类别")),
                    GridColumn(QStringLiteral("SerTypeID"), QStringLiteral("类别名称"))
                        .withLookup([types](const QVariant &code) { return types->textOf(code); }),
                    GridColumn(QStringLiteral("ServerName"), QStringLiteral("名称")).withFooterCount(),
                    GridColumn(QStringLiteral("ServerPrice"), QStringLiteral("价格")).asMoney(),
                    GridColumn(QStringLiteral("tejia"), QStringLiteral("是否特价")).asCheckMark()});
    QLineEdit *code = addTextEdit(QStringLiteral("编    号："), QStringLiteral("DBEdt_Sid"), QStringLiteral("ServerID"), 6);
    m_serviceType->setObjectName(QStringLiteral("dbedtsertypeid"));
    addEditor(QStringLiteral("所属类别："), m_serviceType, QStringLiteral("SerTypeID"));
    QLineEdit *name = addTextEdit(QStringLiteral("名    称："), QStringLiteral("dbedt_Sname"), QStringLiteral("ServerName"), 30);

    auto *price = new QDoubleSpinBox;
    price->setObjectName(QStringLiteral("DBedt_Sprice"));
    price->setPrefix(QStringLiteral("￥"));
    price->setDecimals(2);
    // The same bounds, 0 to 99999999.99, are passed to requireRange below. If one is changed, the
    // other must be changed too, or the editor and the save check will disagree.
    price->setRange(0, 99999999.99);
    // Without arrow buttons, the price can be changed only by typing.
    price->setButtonSymbols(QAbstractSpinBox::NoButtons);
    addEditor(QStringLiteral("价    格："), price, QStringLiteral("ServerPrice"));

    auto *special = new QCheckBox(QStringLiteral("特价"));
    special->setObjectName(QStringLiteral("DBCheckBox1"));
    addEditor(QString(), special, QStringLiteral("tejia"));
    addPanelWidget(new QLabel(QStringLiteral("特价表示任何情况一概不打折")));

    setKeyAndNameEdits(code, name, QStringLiteral("服务编号不能为空!"), QStringLiteral("服务名称不能为空!"));
    requireRange(QStringLiteral("ServerPrice"), 0, 99999999.99, QStringLiteral("价格不能为负数!"), price);
    setOpenFailureMessage(QStringLiteral("打开数据库出错"));
}

void Tfmjc_server::fillNewRow()
{
    // A new row starts at price 0.0 and tejia 0, meaning not special, so neither field starts
    // empty.
    setFieldValue(QStringLiteral("ServerPrice"), 0.0);
    setFieldValue(QStringLiteral("tejia"), 0);
}

void Tfmjc_server::reloadLookups()
{
    // A failed load only warns. The grid is still repainted below, with whatever choices the box
    // now holds.
    if (!m_serviceType->load(context().database(),
                             QStringLiteral("SELECT SerTypeID, SerTypeName FROM ServerClass ORDER BY SerTypeID")))
        context().prompter().warn(QStringLiteral("打开数据库出错"));
    grid()->viewport()->update(); // the type names beside the codes
}

} // namespace kirn::admin
