#pragma once

#include <QColor>
#include <QIcon>

namespace kirn::pictograms {

// The pictures of the toolbar and the side bar: each a white symbol on a coloured rounded tile,
// drawn at every size from the same strokes, so all icons share one size and one look.
enum class Pictogram {
    Calculator,
    TextEditor,
    Help,
    Exit,
    Cashier,
    Members,
    SellCard,
    TopUp,
    ReportLoss,
    Unblock,
    ReplaceCard,
    Turnover,
    ServiceAnalysis,
    MemberAnalysis,
    CardSales,
    Log,
    PaymentTypes,
    MemberLevels,
    ServiceTypes,
    Services,
    CardTypes,
    DocumentNumbers,
    Parameters,
    DataMaintenance,
    PermissionGroups,
    Operators,
    Staff,
    StaffLevels,
    CommissionRules,
    StaffPerformance,
};

// The tile colour each pictogram is drawn on.
QColor tileColour(Pictogram pictogram);
QIcon icon(Pictogram pictogram);

} // namespace kirn::pictograms
