/*
 * Copies the MyParameter row into a SystemParameters, reading each field by column name so the
 * table's column order does not matter.
 */
#include "services/SystemParameters.h"

#include "db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace kirn::services {

bool loadParameters(const QSqlDatabase &db, SystemParameters *p)
{
    QSqlQuery q(db);
    // No row or a failed query returns before any field is written, leaving the struct as the
    // caller had it; only the first row is read.
    if (!q.exec(QStringLiteral("SELECT * FROM MyParameter")) || !q.next())
        return false;
    const auto text = [&](const char *column) { return q.value(QLatin1String(column)).toString(); };
    const auto integer = [&](const char *column) { return q.value(QLatin1String(column)).toInt(); };
    // db::boolValue's result is compared with 0, so any non-zero value reads as true.
    const auto flag = [&](const char *column) { return db::boolValue(q.value(QLatin1String(column))) != 0; };
    // The pointer must not be null; it is written without a check.
    p->pointId = text("PointID");
    p->shopName = text("SysShopName");
    p->shopAddress = text("SysShopAddress");
    p->shopTel = text("SysShopTel");
    p->shopPost = text("SysShopPost");
    p->printTitle = text("SysPrintTile");
    p->printFootTitle = text("SysPrintFootTtile");
    p->msgUpDate = integer("SysMsgUpDate");
    p->msgClue = flag("SysMsgClue");
    p->stock = integer("SysStock");
    p->stockClue = flag("SysStockClue");
    p->sysCent = integer("SysCent");
    p->treatClueDate = integer("SysTreatClueDate");
    p->nurseClueDate = integer("SysNurseClueDate");
    p->qxjBool = flag("Sysqxjbool");
    p->qxj = q.value(QStringLiteral("Sysqxj")).toDouble();
    p->displayer = text("SysDisplayer");
    p->icComId = text("SysICcomID");
    p->staffRequired = flag("SysStaffRequired");
    return true;
}

} // namespace kirn::services
