#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kirn {

class AppContext;
class TFmMain;
class Tfmlogin;
class WindowRegistry;

// Brings the program from its start to the main window, in the fixed order: configuration,
// main window, database connection, login window, document type, parameters, login, rights.
class Startup
{
public:
    // Exit codes of the fatal start-up failures.
    static constexpr int ExitMissingConfiguration = 2;
    static constexpr int ExitDatabase = 3;
    static constexpr int ExitRights = 4;

    using LoginRunner = std::function<bool(Tfmlogin &)>;

    Startup(AppContext &context, const WindowRegistry &registry, QString programPath);

    // Called once the configuration is read and before the main window is created, so the card
    // layer can be built for the configured reader.
    void setCardLayerSetup(std::function<void(AppContext &)> setup) { m_cardLayerSetup = std::move(setup); }

    // Runs every step up to and including the rights. Returns the main window, ready to be shown
    // maximised, or nothing when the program must end (exit code in `exitCode`; 0 after a
    // cancelled login). Fatal messages are shown and written to standard error.
    std::unique_ptr<TFmMain> run(const LoginRunner &login, int *exitCode);

    // The modal login of the real program.
    static bool runModalLogin(Tfmlogin &login);

private:
    bool connectDatabase(int *exitCode);
    // Shows the message and writes it to standard error, each line prefixed, with the detail
    // (the driver's own words) on standard error only.
    void fatal(const QString &message, const QString &detail = QString());

    AppContext &m_context;
    const WindowRegistry &m_registry;
    QString m_programPath;
    std::function<void(AppContext &)> m_cardLayerSetup;
};

} // namespace kirn
