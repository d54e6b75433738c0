/*
 * Carries out staged multi-file replacement. Replace and RemoveAfterwards only queue work. Commit
 * writes each new content beside its file under a random tag, renames every staged file over its
 * target, and then removes the queued paths. All disk access goes through FileSteps, so each
 * failure branch of Commit can be driven.
 */
#include "profile/FileTransaction.h"

#include <QFile>
#include <QUuid>

#include <unistd.h>
#include <cstdio>

namespace ravo {

bool FileSteps::WriteNew(const QString& path, const std::string& bytes, QString* error) {
    QFile file(path);
    // NewOnly makes open fail when the path already exists. fsync after flush puts the bytes on
    // disk before any rename can expose them. On failure, the partial file is removed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        file.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

bool FileSteps::ReplaceWith(const QString& from, const QString& to, QString* error) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    // std::rename replaces an existing target in one step on POSIX, whereas QFile::rename refuses
    // to overwrite.
    if (std::rename(a.constData(), b.constData()) != 0) {
        if (error)
            *error = QStringLiteral("%1 cannot replace %2").arg(from, to);
        return false;
    }
    return true;
}

bool FileSteps::Remove(const QString& path, QString* error) {
    QFile file(path);
    // A path that does not exist counts as removed.
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}

void FileTransaction::Replace(const QString& path, std::string bytes, std::string previous) {
    m_files.push_back({path, std::move(bytes), std::move(previous)});
    m_paths.push_back(path);
}

void FileTransaction::RemoveAfterwards(const QString& path) {
    m_removals.push_back(path);
}

bool FileTransaction::Commit(QString* error) {
    FileSteps steps;
    return Commit(steps, error);
}

bool FileTransaction::Commit(FileSteps& steps, QString* error) {
    // Twelve hex digits of a fresh UUID tag this commit's files, e.g. "a.Json.new-1f3c9b2e7d4a".
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);
    auto staged = [&tag](const QString& path) { return path + ".new-" + tag; };
    size_t written = 0;
    for (; written < m_files.size(); ++written) {
        if (!steps.WriteNew(staged(m_files[written].path), m_files[written].bytes, error))
            break;
    }
    // Staging stopped early: only the staged copies written so far are deleted, and no target has
    // been touched.
    if (written < m_files.size()) {
        for (size_t i = 0; i < written; ++i)
            steps.Remove(staged(m_files[i].path), nullptr);
        return false;
    }
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (steps.ReplaceWith(staged(m_files[i].path), m_files[i].path, error))
            continue;
        // The staged file that failed, and every one after it, are deleted; files 0 to i-1 already
        // hold new content.
        for (size_t j = i; j < m_files.size(); ++j)
            steps.Remove(staged(m_files[j].path), nullptr);
        // Put back what was replaced already, the same careful way.
        for (size_t j = 0; j < i; ++j) {
            // The previous content goes through its own staged file and rename, so a failed
            // restore never leaves a half-written target.
            const QString back = m_files[j].path + ".back-" + tag;
            if (!steps.WriteNew(back, m_files[j].previous, nullptr) ||
                !steps.ReplaceWith(back, m_files[j].path, nullptr)) {
                steps.Remove(back, nullptr);
                if (error)
                    *error += QStringLiteral("; %1 could not be put back").arg(m_files[j].path);
            }
        }
        return false;
    }
    // A failed removal does not change the result. Each failure overwrites error, so only the last
    // one is reported.
    for (const QString& path : m_removals) {
        QString removeError;
        if (!steps.Remove(path, &removeError) && error)
            *error = removeError;
    }
    return true;
}

}  // namespace ravo
