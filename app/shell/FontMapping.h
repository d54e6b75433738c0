#pragma once

#include <QString>
#include <QStringList>

namespace ravo {

// The design names its faces after Windows fonts; here each is drawn with the Noto fonts the
// program ships (Font/), CJK included, so both languages show every character.
namespace fonts {

// Face of the interface in Latin-script languages and in Chinese.
inline constexpr char kLatinFace[] = "Verdana Unicode MS";
inline constexpr char kChineseFace[] = "Microsoft YaHei";

// The Noto families a design face is drawn with, in order of preference; empty for a face the
// design does not use.
QStringList NotoFamiliesFor(const QString& designFace);

// Registers the substitutions for every design face (idempotent).
void InstallSubstitutions();

// The design face for a language of "Language.config" (its "Language_name").
QString FaceForLanguage(const QString& languageName);

// Makes `face` the application's font, keeping its size.
void ApplyApplicationFace(const QString& face);

}  // namespace fonts
}  // namespace ravo
