#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kirn {

// The shop settings of the one MyParameter row.
struct SystemParameters
{
    QString pointId;          // PointID
    QString shopName;         // SysShopName
    QString shopAddress;      // SysShopAddress
    QString shopTel;          // SysShopTel
    QString shopPost;         // SysShopPost
    QString printTitle;       // SysPrintTile
    QString printFootTitle;   // SysPrintFootTtile
    int msgUpDate = 0;        // SysMsgUpDate
    bool msgClue = false;     // SysMsgClue
    int stock = 0;            // SysStock
    bool stockClue = false;   // SysStockClue
    int sysCent = 0;          // SysCent: money per loyalty point, 0 for none
    int treatClueDate = 0;    // SysTreatClueDate
    int nurseClueDate = 0;    // SysNurseClueDate
    bool qxjBool = false;     // Sysqxjbool
    double qxj = 0;           // Sysqxj
    QString displayer;        // SysDisplayer
    QString icComId;          // SysICcomID
    bool staffRequired = false; // SysStaffRequired: a bill is paid only when every line has a 工号
};

namespace services {

// Reads the parameter row into `parameters`; leaves them as they were when there is no row or
// the read fails. True when a row was read.
bool loadParameters(const QSqlDatabase &db, SystemParameters *parameters);

} // namespace services
} // namespace kirn
