#pragma once

#include "printing/ReceiptPage.h"

#include <QSqlDatabase>

namespace kirn {
class AppContext;
}

namespace kirn::printing {

// The shop texts of a receipt in a chain: those of the shop's row of Shop, each empty text (and
// every text of a shop without a row, or of no shop number) taken from the parameter row, so that
// a one-shop database prints what it always printed. A row that cannot be read prints the
// parameter row's texts: the receipt is not lost for its heading.
ShopTexts shopTextsOf(const QSqlDatabase &db, const SystemParameters &parameters, const QString &shop);

// The texts of a record's receipt: of the shop that took it (`recordShop`, its JMSID), or of
// this desk's shop when the record carries none.
ShopTexts receiptShopTexts(const AppContext &context, const QString &recordShop);

} // namespace kirn::printing
