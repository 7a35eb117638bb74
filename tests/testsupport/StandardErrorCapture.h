#pragma once

#include <QString>
#include <QTemporaryFile>

namespace kirn::test {

// Collects what is written to standard error (file descriptor 2), from construction until
// finish() or the end of the scope.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    // Puts standard error back and gives what was written meanwhile (again on later calls).
    QString finish();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    QString m_text;
};

} // namespace kirn::test
