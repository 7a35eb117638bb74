/*
 * Builds the new-member window. A spin box of days is the only condition, and the query, the
 * printed condition line and the export title all read its current value.
 */
#include "Tfm_mbgz.h"

#include "MemberQueries.h"
#include "app/AppContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace kirn::members {
namespace {

const QString Title = QStringLiteral("新会员跟踪");

} // namespace

Tfm_mbgz::Tfm_mbgz(AppContext &context, QWidget *parent)
    : MemberQueryWindow(context, QStringLiteral("新会员跟踪"), QStringLiteral("关闭"),
                        {GridColumn(QStringLiteral("MemberCardID"), QStringLiteral("卡号")),
                         GridColumn(QStringLiteral("MemberName"), QStringLiteral("姓名")),
                         GridColumn(QStringLiteral("MemberSex"), QStringLiteral("性别")),
                         GridColumn(QStringLiteral("MemberPhono"), QStringLiteral("电话")),
                         GridColumn(QStringLiteral("MemberMemo1"), QStringLiteral("手机")),
                         GridColumn(QStringLiteral("MemberAddress"), QStringLiteral("地址")),
                         GridColumn(QStringLiteral("MemberPost"), QStringLiteral("邮编")),
                         GridColumn(QStringLiteral("MemberFristTime"), QStringLiteral("申请日期"))},
                        parent)
    , m_days(new QSpinBox(this))
{
    m_days->setObjectName(QStringLiteral("dateedt"));
    // Negative days are accepted; they give a range that starts after today, so the list comes
    // back empty.
    m_days->setRange(-36500, 36500);
    // 0 lists only the members registered today.
    m_days->setValue(0);
    conditions()->addWidget(m_days);
    conditions()->addWidget(new QLabel(QStringLiteral("天以内新申请的会员"), this));
}

std::optional<BoundStatement> Tfm_mbgz::statement()
{
    // Today is taken from the application clock at each query, not when the window opened.
    return queries::registeredWithin(context().clock().today(), m_days->value());
}

GridPrintSettings Tfm_mbgz::printSettings() const
{
    GridPrintSettings settings = basicPrintSettings(Title);
    // Reads the spin box now, so a value changed after the last query prints a condition the grid
    // does not reflect.
    settings.linesBeforeGrid = {queries::registeredCondition(m_days->value())};
    return settings;
}

QStringList Tfm_mbgz::exportTitleLines() const
{
    return {Title, queries::registeredCondition(m_days->value())};
}

} // namespace kirn::members
