#pragma once

#include "printing/ReceiptPage.h"

#include <QPageLayout>

class QPaintDevice;

namespace kirn::printing {

// Paints the texts of a page on a printer or PDF device: positions are scaled from receipt
// units to the device's resolution, fonts keep their point sizes and "宋体" becomes the installed
// CJK family. False when the device cannot be painted on.
bool paintReceipt(const ReceiptPage &page, QPaintDevice &device);

// A strip of the page's receipt paper (58 or 76 mm across) long enough for the page, with the
// page's line centred across it. Receipts are printed on it whatever paper the printer reports,
// so that a receipt never sits small in the corner of an office sheet.
QPageLayout receiptPaperLayout(const ReceiptPage &page);

} // namespace kirn::printing
