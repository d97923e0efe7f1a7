#pragma once
// The query box's reader role is one for the whole database server, and the
// PostgreSQL tests of several processes share a server. A test that widens the
// role on purpose (to see it narrowed again) holds this lock whole; every other
// test that queries through the role holds it shared, so none of them meets
// the widened role or a setup made halfway by another process.
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

class ReaderRoleLock {
public:
    enum Mode { Shared, Whole };
    explicit ReaderRoleLock(Mode mode)
    {
        const QByteArray path = QFile::encodeName(QDir::temp().filePath(QStringLiteral("varnok-test-reader-role.lock")));
        m_fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            while (::flock(m_fd, mode == Whole ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
    }
    ~ReaderRoleLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReaderRoleLock(const ReaderRoleLock&) = delete;
    ReaderRoleLock& operator=(const ReaderRoleLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace testsupport
