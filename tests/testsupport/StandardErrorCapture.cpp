/*
 * Points descriptor 2 at a temporary file on construction and keeps a duplicate of the original.
 * The first finish restores the original, reads the file and keeps the text for later calls.
 */
#include "StandardErrorCapture.h"

#include <cstdio>
#include <unistd.h>

namespace kirn::test {

StandardErrorCapture::StandardErrorCapture()
{
    std::fflush(stderr);
    m_saved = ::dup(2);
    if (m_file.open())
        ::dup2(m_file.handle(), 2);
}

StandardErrorCapture::~StandardErrorCapture()
{
    finish();
}

QString StandardErrorCapture::finish()
{
    if (m_saved >= 0) {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
        m_file.seek(0);
        m_text = QString::fromUtf8(m_file.readAll());
    }
    return m_text;
}

} // namespace kirn::test
