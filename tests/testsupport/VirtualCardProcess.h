#pragma once

#include <QProcess>
#include <QString>

namespace kirn::test {

// kirn-vicc run for a test: the virtual SLE4442 card program, serving the cards of a home
// folder's card store on one vpcd reader slot, driven through its command lines.
class VirtualCardProcess
{
public:
    VirtualCardProcess(const QString &homeFolder, quint16 vpcdPort);
    ~VirtualCardProcess();

    // The built kirn-vicc (beside the test executables); empty when it is not there.
    static QString program();

    // Empty when the program runs, otherwise why not.
    const QString &startError() const { return m_startError; }
    // Each returns an empty text on success, otherwise the program's answer or the failure.
    QString insert(const QString &cardName);
    QString remove();
    QString answerNextWith(quint16 status);

private:
    QString command(const QString &line);

    QProcess m_process;
    QString m_startError;
};

} // namespace kirn::test
