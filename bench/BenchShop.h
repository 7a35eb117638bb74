#pragma once

#include "ShopGenerator.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/Desktop.h"
#include "app/Prompter.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct sqlite3;

namespace kirn::bench {

// Answers every question with OK or Yes and keeps what was shown, so that an action that ends
// in a message can be told apart from one that went through.
class BenchPrompter final : public Prompter
{
public:
    PromptAnswer present(const Prompt &prompt) override
    {
        messages << prompt.text;
        return affirmative(prompt.buttons);
    }
    QStringList messages;
};

// A desktop that starts nothing and offers no file.
class QuietDesktop final : public Desktop
{
public:
    bool startCalculator() override { return true; }
    bool startTextEditor() override { return true; }
    bool openFile(const QString &) override { return true; }
    QString lastFailure() const override { return {}; }
    std::optional<QString> chooseOpenFile(QWidget *, const QString &, const QString &) override { return std::nullopt; }
    std::optional<QString> chooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(QWidget *, const QString &) override { return std::nullopt; }
    QString documentsFolder() const override { return QStringLiteral("/tmp"); }
};

// A generated shop opened as the program opens it, with an application context whose clock
// stands on the shop's last day.
class BenchShop
{
public:
    enum Which { OneYear, TenYears };

    // Both shops, generated together on the first call (KIRN_BENCH_SCALE shrinks them).
    static BenchShop &get(Which which);
    static const ShopPlan &plan();
    static double generationSeconds();

    QString label() const { return m_label; }
    QString folder() const { return m_home.path(); }
    QString file() const { return m_target.file; }
    const ShopFigures &figures() const { return m_target.figures; }
    QDate lastDay() const { return m_lastDay; }
    QSqlDatabase db() const;
    sqlite3 *handle() const;
    AppContext &context() { return *m_context; }
    BenchPrompter &prompter() { return m_prompter; }

    // A member card of the shop that has paid bills, top-ups and a sale in its history: the
    // same card in both shops.
    QString busyCard() const { return m_busyCard; }

private:
    BenchShop(Which which, const ShopPlan &plan);
    void open();

    QString m_label;
    QDate m_lastDay;
    QTemporaryDir m_home;
    ShopTarget m_target;
    BenchPrompter m_prompter;
    QuietDesktop m_desktop;
    FixedClock m_clock;
    std::unique_ptr<AppContext> m_context;
    QString m_busyCard;

    friend struct ShopPair;
};

} // namespace kirn::bench
