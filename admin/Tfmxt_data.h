#pragma once

#include "DataMaintenance.h"

#include <QWidget>

class QLineEdit;

namespace kirn {
class AppContext;
}

namespace kirn::admin {

// Data maintenance: backup of the database into a dated file, restore of a backup (and, when
// the operator wants it, taking it into use at once), clearing of all business data.
class Tfmxt_data final : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmxt_data(AppContext &context, QWidget *parent = nullptr);
    ~Tfmxt_data() override;

private:
    QWidget *buildBackupPanel();
    QWidget *buildRestorePanel();
    QWidget *buildClearingPanel();
    QWidget *buildNote();

    void chooseBackupFolder();
    void chooseRestoreFile();
    void backup();
    void restore();
    void takeRestoredIntoUse();
    void clearAll();

    AppContext &m_context;
    DataMaintenance m_maintenance;
    QLineEdit *m_backupFolder = nullptr;
    QLineEdit *m_restoreFile = nullptr;
};

} // namespace kirn::admin
