#include "app/shell/FontMapping.h"

#include <QApplication>
#include <QFont>

namespace ravo::fonts {

namespace {

struct FaceMap {
    const char* designFace;
    bool chineseFirst;
};

// Design faces of the layouts and of the font table.
constexpr FaceMap kFaces[] = {
    {kLatinFace, false}, {"Verdana", false},  {"Arial", false},
    {"Tahoma", false},   {"Segoe UI", false}, {kChineseFace, true},
    {"微软雅黑", true},  {"宋体", true},      {"SimSun", true},
};

const QString kNotoLatin = QStringLiteral("Noto Sans");
const QString kNotoChinese = QStringLiteral("Noto Sans CJK SC");

}  // namespace

QStringList NotoFamiliesFor(const QString& designFace) {
    for (const FaceMap& face : kFaces) {
        if (designFace.compare(QString::fromUtf8(face.designFace), Qt::CaseInsensitive) == 0)
            return face.chineseFirst ? QStringList{kNotoChinese, kNotoLatin}
                                     : QStringList{kNotoLatin, kNotoChinese};
    }
    return {};
}

void InstallSubstitutions() {
    for (const FaceMap& face : kFaces) {
        const QString name = QString::fromUtf8(face.designFace);
        if (QFont::substitutes(name).isEmpty())
            QFont::insertSubstitutions(name, NotoFamiliesFor(name));
    }
}

QString FaceForLanguage(const QString& languageName) {
    return QString::fromUtf8(languageName == QLatin1String("cn") ? kChineseFace : kLatinFace);
}

void ApplyApplicationFace(const QString& face) {
    InstallSubstitutions();
    QFont font = QApplication::font();
    // Families first, so the choice does not hang on fontconfig's matching of a name it does
    // not know; the design name stays first for whoever reads the font back.
    QStringList families{face};
    families += NotoFamiliesFor(face);
    font.setFamilies(families);
    QApplication::setFont(font);
}

}  // namespace ravo::fonts
