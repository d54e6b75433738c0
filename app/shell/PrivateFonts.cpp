/*
 * Adds the program's bundled fonts to the Qt font database from memory-mapped files and removes
 * them again. Load first unloads, then opens, maps and registers each entry of kFiles in turn,
 * keeping the QFile only when registration succeeds so that the mapping lives as long as the font.
 * Unload and the destructor remove the fonts and drop the files.
 */
#include "app/shell/PrivateFonts.h"

#include "app/shell/StartupLog.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace ravo {

CPrivateFonts::~CPrivateFonts() {
    Unload();
}

int CPrivateFonts::Load(const QString& programDir) {
    Unload();
    int loaded = 0;
    for (size_t i = 0; i < kFiles.size(); ++i) {
        // The whole folder path is used, however long it is.
        auto file =
            std::make_unique<QFile>(QDir(programDir).filePath(QString::fromUtf8(kFiles[i])));
        if (!file->open(QIODevice::ReadOnly) || file->size() <= 0)
            continue;
        const uchar* mapped = file->map(0, file->size());
        if (mapped == nullptr)
            continue;
        // The font database keeps this view of the mapping, not a copy.
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
                                                         static_cast<qsizetype>(file->size()));
        // A failed registration gives -1 and leaves the file local, so it is closed and unmapped
        // at the end of the iteration.
        m_ids[i] = QFontDatabase::addApplicationFontFromData(bytes);
        if (m_ids[i] >= 0) {
            m_files[i] = std::move(file);
            ++loaded;
        }
        qCInfo(lcStartup) << "font" << kFiles[i] << (m_ids[i] >= 0 ? "added" : "not usable");
    }
    return loaded;
}

void CPrivateFonts::Unload() {
    // Each font is removed from the database before its file is reset, so the mapping outlives
    // every use of it.
    for (size_t i = m_ids.size(); i-- > 0;) {
        if (m_ids[i] >= 0)
            QFontDatabase::removeApplicationFont(m_ids[i]);
        m_ids[i] = -1;
        m_files[i].reset();
    }
}

}  // namespace ravo
