#pragma once

#include "stock/StockBook.h"

#include <QString>

#include <functional>

namespace kirn {
class Prompter;
}

namespace kirn::goods {

// What the stock windows tell the operator of a stock document, in one place.
namespace prompts {

// When the document would take goods below zero: asks (No the default) whether to go on with
// `action` ("出库", "报损"...) and, on Yes, runs it again allowing it. Any other outcome comes
// back as it is.
StockOutcome confirmBelowZero(Prompter &prompter, const StockOutcome &outcome, const QString &action,
                              const std::function<StockOutcome(BelowZero)> &again);

// Tells what became of a document: `doneText` (with the document number for "%1") when it was
// written, why it was refused, or that nothing was saved after a database failure. Nothing for a
// document the operator chose not to take below zero. True when the document was written.
bool tellOutcome(Prompter &prompter, const StockOutcome &outcome, const QString &doneText);

} // namespace prompts
} // namespace kirn::goods
