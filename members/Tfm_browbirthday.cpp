/*
 * Builds the birthday query window. Two date boxes give the range. Their month-days are kept from
 * the last accepted query, and those same month-days head the print and the export.
 */
#include "Tfm_browbirthday.h"

#include "MemberQueries.h"
#include "app/AppContext.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace kirn::members {
namespace {

const QString Title = QStringLiteral("会员生日查询表");

// Both date boxes share this setup: year-month-day display and a calendar popup.
QDateEdit *dateEdit(const QString &objectName, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(objectName);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

Tfm_browbirthday::Tfm_browbirthday(AppContext &context, QWidget *parent)
    : MemberQueryWindow(context, QStringLiteral("会员生日查询"), QStringLiteral("退出"),
                        {GridColumn(QStringLiteral("memberid"), QStringLiteral("会员|编号")),
                         GridColumn(QStringLiteral("membername"), QStringLiteral("会员|姓名")),
                         GridColumn(QStringLiteral("memberbrithday"), QStringLiteral("会员|出生日期")),
                         GridColumn(QStringLiteral("memberphono"), QStringLiteral("会员|电话")),
                         GridColumn(QStringLiteral("membermemo1"), QStringLiteral("会员|手机")),
                         GridColumn(QStringLiteral("memberaddress"), QStringLiteral("会员|地址"))},
                        parent)
    , m_from(dateEdit(QStringLiteral("DateEdit1"), this))
    , m_to(dateEdit(QStringLiteral("DateEdit2"), this))
{
    conditions()->addWidget(new QLabel(QStringLiteral("查询日期从："), this));
    conditions()->addWidget(m_from);
    conditions()->addWidget(new QLabel(QStringLiteral("到："), this));
    conditions()->addWidget(m_to);
    // Starts both boxes at today, as each later activation does.
    activated();
}

// Each activation resets both boxes to today, replacing any dates chosen before.
void Tfm_browbirthday::activated()
{
    const QDate today = context().clock().today();
    m_from->setDate(today);
    m_to->setDate(today);
}

std::optional<BoundStatement> Tfm_browbirthday::statement()
{
    // Compares full dates, year included. So a range from the twentieth of December to the tenth
    // of January of the next year passes this check and becomes the wrap-around month-days "12-20"
    // to "01-10".
    if (m_to->date() < m_from->date()) {
        context().prompter().warn(QStringLiteral("开始日期不能大于结束日期!"));
        return std::nullopt;
    }
    // Kept for printSettings and exportTitleLines. A refused range keeps the previous values.
    // Before the first accepted query they are empty, and the condition line leaves the numbers
    // out.
    m_fromMonthDay = queries::monthDay(m_from->date());
    m_toMonthDay = queries::monthDay(m_to->date());
    return queries::birthdaysBetween(m_fromMonthDay, m_toMonthDay);
}

GridPrintSettings Tfm_browbirthday::printSettings() const
{
    GridPrintSettings settings = basicPrintSettings(Title);
    settings.linesBeforeGrid = {queries::birthdayCondition(m_fromMonthDay, m_toMonthDay)};
    return settings;
}

QStringList Tfm_browbirthday::exportTitleLines() const
{
    return {Title, queries::birthdayCondition(m_fromMonthDay, m_toMonthDay)};
}

} // namespace kirn::members
