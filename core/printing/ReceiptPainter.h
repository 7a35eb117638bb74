#pragma once

#include "printing/ReceiptPage.h"

#include <QPageLayout>

class QPaintDevice;

namespace kirn::printing {

// Paints the texts of a page on a printer or PDF device: positions are scaled from receipt
// units to the device's resolution, fonts keep their point sizes and "宋体" becomes the installed
// CJK family. False when the device cannot be painted on.
bool paintReceipt(const ReceiptPage &page, QPaintDevice &device);

// A strip of 58 mm paper long enough for the page, with the 400 units of the line centred across
// it; used where no printer says what paper it holds (PDF files).
QPageLayout receiptPaperLayout(const ReceiptPage &page);

} // namespace kirn::printing
