/*
 * Carries out the kirn-card commands on the simulated card store: creating blank cards, putting
 * one into the reader slot or taking it out, listing the cards and dumping one. Reports go to the
 * output stream. Complaints go through fail to the error stream, which gives exit code 1, while
 * success gives 0. Listing and dumping decode each card's memory with the card layout, so the
 * account fields appear as the program reads them.
 */
#include "CardToolCommands.h"

#include "cardlayer/CardDevice.h"
#include "cardlayer/CardLayout.h"

#include <cmath>

namespace kirn::cards::tool {
namespace {

QString chipText(SimulatedCard::Chip chip)
{
    return chip == SimulatedCard::Chip::Sle4442 ? QStringLiteral("SLE4442") : QStringLiteral("SLE4428");
}

QString money(float value)
{
    // Only finite values are printed: 12.5 shows as 12.50. A field whose four bytes are all FF
    // decodes to NaN and shows a dash instead.
    return std::isfinite(value) ? QString::number(double(value), 'f', 2) : QStringLiteral("—");
}

QString count(float value)
{
    return std::isfinite(value) ? QString::number(double(value)) : QStringLiteral("—");
}

// An interrupted payment or top-up, with the values the card counts as holding.
QString pendingChange(const layout::CardContents &c)
{
    if (!c.issued || !c.changePending)
        return QStringLiteral("无");
    const layout::AccountValues &old = c.beforeChange;
    return QStringLiteral("有，卡按改动前的资料计：消费次数 %1，余额 %2，消费金额 %3，积分 %4")
        .arg(count(old.payments), money(old.balance), money(old.spending), count(old.points));
}

QString hexLines(const QByteArray &memory)
{
    QString text;
    constexpr int PerLine = 16;
    for (int at = 0; at < memory.size(); at += PerLine) {
        // Each row starts with its decimal address padded to three digits, followed by up to 16
        // bytes in upper-case hex, so the third row begins "032:".
        text += QStringLiteral("%1:").arg(at, 3, 10, QLatin1Char('0'));
        // qMin stops the last row at the end of a memory whose size is not a multiple of 16.
        for (int i = at; i < qMin(at + PerLine, int(memory.size())); ++i)
            text += QStringLiteral(" %1").arg(quint8(memory.at(i)), 2, 16, QLatin1Char('0')).toUpper();
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

CardToolCommands::CardToolCommands(const QString &homeFolder, QTextStream &out, QTextStream &err)
    : m_store(homeFolder)
    , m_out(out)
    , m_err(err)
{
}

int CardToolCommands::fail(const QString &message)
{
    m_err << message << Qt::endl;
    return 1;
}

int CardToolCommands::create(const QString &name, const QString &psc, const QString &chip)
{
    // The code must parse as six hex digits. The success message prints the parsed code back
    // through psc::toText rather than echoing the argument.
    const auto code = psc::toBytes(psc);
    if (!code)
        return fail(QStringLiteral("密码必须是6位十六进制数字：%1").arg(psc));
    SimulatedCard::Chip kind;
    if (chip == QLatin1String("4442"))
        kind = SimulatedCard::Chip::Sle4442;
    else if (chip == QLatin1String("4428"))
        kind = SimulatedCard::Chip::Sle4428;
    else
        return fail(QStringLiteral("芯片只能是 4442 或 4428：%1").arg(chip));
    QString error;
    // When the store refuses to create the card, its own message is passed on unchanged.
    if (!m_store.create(name, SimulatedCard::blank(*code, kind), &error))
        return fail(error);
    m_out << QStringLiteral("已建立空白卡 %1（%2，密码 %3）").arg(name, chipText(kind), psc::toText(*code))
          << Qt::endl;
    return 0;
}

int CardToolCommands::insert(const QString &name)
{
    QString error;
    if (!m_store.insert(name, &error))
        return fail(error);
    m_out << QStringLiteral("卡 %1 已插入读卡器").arg(name) << Qt::endl;
    return 0;
}

int CardToolCommands::remove()
{
    const QString inserted = m_store.slot().card;
    // An empty slot is not an error: the command reports it and exits with 0.
    if (inserted.isEmpty()) {
        m_out << QStringLiteral("读卡器里没有卡") << Qt::endl;
        return 0;
    }
    if (!m_store.remove())
        return fail(QStringLiteral("无法写入读卡器状态"));
    m_out << QStringLiteral("卡 %1 已从读卡器取出").arg(inserted) << Qt::endl;
    return 0;
}

int CardToolCommands::list()
{
    const QString inserted = m_store.slot().card;
    const QStringList names = m_store.names();
    if (names.isEmpty())
        m_out << QStringLiteral("没有卡") << Qt::endl;
    for (const QString &name : names) {
        const auto card = m_store.load(name);
        // A card file that cannot be loaded is listed with a note, and the listing goes on with
        // the remaining cards.
        if (!card) {
            m_out << name << QStringLiteral("  （卡文件损坏）") << Qt::endl;
            continue;
        }
        const layout::CardContents c = layout::decode(card->memory());
        m_out << name << QStringLiteral("  ") << chipText(card->chip()) << QStringLiteral("  ")
              << (c.issued ? QStringLiteral("已发卡 卡号 %1").arg(c.number) : QStringLiteral("空白卡"))
              << (name == inserted ? QStringLiteral("  [在读卡器中]") : QString()) << Qt::endl;
    }
    return 0;
}

int CardToolCommands::dump(const QString &name)
{
    // Without a name the card in the reader slot is dumped; with neither a name nor an inserted
    // card, the command fails.
    const QString which = name.isEmpty() ? m_store.slot().card : name;
    if (which.isEmpty())
        return fail(QStringLiteral("读卡器里没有卡，请给出卡名"));
    const auto card = m_store.load(which);
    if (!card)
        return fail(QStringLiteral("没有名为 %1 的卡，或卡文件已损坏").arg(which));

    QString protection;
    // One character per protected-area address, 1 where that byte is write-protected, so character
    // i stands for byte i.
    for (int i = 0; i < SimulatedCard::ProtectedAreaSize; ++i)
        protection += card->isProtected(i) ? QLatin1Char('1') : QLatin1Char('0');
    const layout::CardContents c = layout::decode(card->memory());

    m_out << QStringLiteral("卡: %1  芯片: %2").arg(which, chipText(card->chip())) << '\n'
          << QStringLiteral("内存:") << '\n'
          << hexLines(card->memory())
          << QStringLiteral("保护位(0-31): %1").arg(protection) << '\n'
          << QStringLiteral("密码错误计数器: %1 (还可试%2次)").arg(card->errorCounter()).arg(card->triesLeft()) << '\n'
          << QStringLiteral("已发卡: %1").arg(c.issued ? QStringLiteral("是") : QStringLiteral("否")) << '\n'
          << QStringLiteral("卡号: %1").arg(c.issued ? c.number : QStringLiteral("—")) << '\n'
          << QStringLiteral("店号: %1").arg(c.issued ? c.shop : QStringLiteral("—")) << '\n'
          << QStringLiteral("消费次数: %1").arg(count(c.payments)) << '\n'
          << QStringLiteral("余额: %1").arg(money(c.balance)) << '\n'
          << QStringLiteral("可用金额: %1").arg(money(c.usableAmount)) << '\n'
          << QStringLiteral("消费金额: %1").arg(money(c.spending)) << '\n'
          << QStringLiteral("积分: %1").arg(count(c.points)) << '\n'
          << QStringLiteral("未完成的写卡: %1").arg(pendingChange(c)) << Qt::endl;
    return 0;
}

} // namespace kirn::cards::tool
