// The log manager's download jobs: starting them, their rows on the "Downloader" page, the
// message list and the Cancel buttons. The jobs themselves run in the job list.
#include "link/Translate.h"
#include "logs/TDMLogMgr.h"
#include "logs/TSchList.h"
#include "logs/ui/TDownloaderPage.h"
#include "logs/ui/TLogManagerForm.h"
#include "registry/TDev.h"
#include <QEventLoop>
#include <QTimer>

void TLogManagerForm::ConnectJobs()
{
    connect(m_jobs.get(), &TSchList::JobStarted, this, [this](const TSchStatus& s) { m_downloader->AddRow(s.Serial, s.Caption); });
    connect(m_jobs.get(), &TSchList::JobChanged, this, &TLogManagerForm::ShowJob);
    // A finished job's row goes; the job itself is freed a second later.
    connect(m_jobs.get(), &TSchList::JobFinished, this, [this](const TSchStatus& s) {
        m_downloader->RemoveRow(s.Serial);
        if (s.Counts.Fetched > 0 && !m_storedTimer->isActive())
            m_storedTimer->start();
    });
    connect(m_jobs.get(), &TSchList::Message, m_downloader, &TDownloaderPage::AddMessage);
    connect(m_downloader, &TDownloaderPage::CancelSelectedClicked, this, &TLogManagerForm::CancelSelected);
    connect(m_downloader, &TDownloaderPage::CancelAllClicked, this, &TLogManagerForm::CancelAll);
}

void TLogManagerForm::ShowJob(const TSchStatus& s)
{
    const QString action = Tr(SchStateText(s.State));
    m_downloader->SetRow(s.Serial, action, s.ResultText);
    if (!s.Progress.isEmpty())
        m_downloader->SetProgress(s.Serial, s.Progress, action, s.ResultText);
}

int TLogManagerForm::DownloadDevice(TDev* dev, int reason)
{
    if (!dev || !dev->Config())
        return TSchList::srNotLogger;
    return m_jobs->DownloadDevice(*dev, reason);
}

void TLogManagerForm::CancelSelected()
{
    const QString serial = m_downloader->SelectedJob();
    if (serial.isEmpty())
        return;
    m_jobs->Cancel(serial);
    m_downloader->RemoveRow(serial);
}

void TLogManagerForm::CancelAll()
{
    for (const QString& serial : m_downloader->Jobs())
        m_jobs->Cancel(serial);
    m_downloader->ClearRows();
}

bool TLogManagerForm::JobsListed() const
{
    return !m_jobs->Jobs().isEmpty();
}

void TLogManagerForm::CancelAllAndWait()
{
    CancelAll();
    m_jobs->CancelAll(); // jobs whose rows had gone already, finished or not
    QEventLoop wait;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &wait, [&] {
        if (!JobsListed())
            wait.quit();
    });
    poll.start(50);
    if (JobsListed())
        wait.exec();
}

void TLogManagerForm::ApplyJobOptions()
{
    const TLogDbLocation db = m_db ? m_db->Location() : TLogDbLocation::FromProgramDir(m_programDir);
    m_jobs->SetOptions(TSchOptions::FromSettings(m_programDir, db, m_settings));
}
