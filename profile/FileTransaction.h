#pragma once

#include <QString>

#include <string>
#include <vector>

namespace ravo {

// The file system steps a transaction takes; tests put failures in between.
class FileSteps {
public:
    virtual ~FileSteps() = default;
    // Writes `bytes` completely to `path` (a new file), flushed to the disk.
    virtual bool WriteNew(const QString& path, const std::string& bytes, QString* error);
    // Puts `from` in the place of `to` in one step.
    virtual bool ReplaceWith(const QString& from, const QString& to, QString* error);
    virtual bool Remove(const QString& path, QString* error);
};

// Several files rewritten together: every new content is written beside its file first, and
// only when all of them are there do they take the files' places. A failure before that leaves
// every file as it was; a failure while replacing puts the files already replaced back from
// their previous content. Removals are done last, once every file is replaced.
class FileTransaction {
public:
    // `previous` is the file's current content, for putting it back.
    void Replace(const QString& path, std::string bytes, std::string previous);
    void RemoveAfterwards(const QString& path);
    bool Empty() const { return m_files.empty() && m_removals.empty(); }
    const std::vector<QString>& ReplacedPaths() const { return m_paths; }

    // False with the reason when the files could not all be replaced (then none is). A file
    // that cannot be removed afterwards is named in `error` while the result stays true.
    bool Commit(FileSteps& steps, QString* error);
    bool Commit(QString* error);

private:
    struct File {
        QString path;
        std::string bytes;
        std::string previous;
    };
    std::vector<File> m_files;
    std::vector<QString> m_paths;
    std::vector<QString> m_removals;
};

}  // namespace ravo
