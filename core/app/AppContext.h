#pragma once

#include "app/Clock.h"
#include "app/Desktop.h"
#include "app/Prompter.h"
#include "config/Configuration.h"
#include "printing/DefaultPrinterOutput.h"
#include "services/SharedServices.h"
#include "services/SystemParameters.h"

#include <QSqlDatabase>
#include <QString>

class QWidget;

namespace kirn {

// Who is working: set once by the login.
struct LoggedInOperator
{
    QString loginName;     // as stored; "超级用户" for the built-in administrator
    QString powerGroupId;  // empty for the built-in administrator
    bool builtInAdministrator = false;
};

// What the main window asks of the card layer at start-up and on activation. The card
// subsystem provides the implementation; the core only knows this much of it.
class CardLayerHooks
{
public:
    virtual ~CardLayerHooks() = default;
    // Opens the reader port; shows its own message and returns false on failure.
    virtual bool openPort() = 0;
    // (Re)loads the card security codes from the key file.
    virtual void loadKeys() = 0;
};

// What a child window may ask of the main window that holds every child window. The main window
// provides the implementation.
class WorkspaceHooks
{
public:
    virtual ~WorkspaceHooks() = default;
    // Closes every child window except `keep`; false when one of them stayed open.
    virtual bool closeOtherWindows(QWidget *keep) = 0;
    // The database under every window was replaced and its connection opened anew: loads again
    // what the program keeps from it.
    virtual void databaseReplaced() = 0;
};

// The process-wide values of the program, created in main and handed to every window.
class AppContext
{
public:
    AppContext(QString homeFolder, Prompter &prompter, Clock &clock, Desktop &desktop,
               QString connectionName = QStringLiteral("kirndb"));

    const QString &homeFolder() const { return m_homeFolder; }
    QString homeFile(const QString &name) const;

    Prompter &prompter() const { return m_prompter; }
    Clock &clock() const { return m_clock; }
    Desktop &desktop() const { return m_desktop; }

    QSqlDatabase database() const;
    const QString &connectionName() const { return m_connectionName; }

    ConfigurationSettings &configuration() { return m_configuration; }
    const ConfigurationSettings &configuration() const { return m_configuration; }
    SystemParameters &parameters() { return m_parameters; }
    const SystemParameters &parameters() const { return m_parameters; }
    LoggedInOperator &loggedInOperator() { return m_operator; }
    const LoggedInOperator &loggedInOperator() const { return m_operator; }

    CardLayerHooks *cardLayer() const { return m_cardLayer; }
    void setCardLayer(CardLayerHooks *cardLayer) { m_cardLayer = cardLayer; }

    WorkspaceHooks *workspace() const { return m_workspace; }
    void setWorkspace(WorkspaceHooks *workspace) { m_workspace = workspace; }

    // Where receipts are printed: the system's default printer unless another output is set
    // (nullptr sets the default printer back).
    printing::PageOutput &pageOutput() const { return m_pageOutput ? *m_pageOutput : m_defaultPrinter; }
    void setPageOutput(printing::PageOutput *output) { m_pageOutput = output; }

    // Shared services bound to this connection, operator and clock.
    void reloadParameters();
    QString nextDocNumber(DocCounter counter) const;
    // Prefix and eight digits, e.g. "ZD00000001"; the bare prefix when the counter ran out.
    QString nextDocumentId(DocCounter counter) const;
    // Log entry by the logged-in operator, dated now.
    bool writeLog(const QString &type, const QString &memo, QString *error = nullptr) const;

private:
    QString m_homeFolder;
    Prompter &m_prompter;
    Clock &m_clock;
    Desktop &m_desktop;
    QString m_connectionName;
    ConfigurationSettings m_configuration;
    SystemParameters m_parameters;
    LoggedInOperator m_operator;
    CardLayerHooks *m_cardLayer = nullptr;
    WorkspaceHooks *m_workspace = nullptr;
    mutable printing::DefaultPrinterOutput m_defaultPrinter;
    printing::PageOutput *m_pageOutput = nullptr;
};

} // namespace kirn
