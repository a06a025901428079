#include "generation/CharacterFile.h"

#include "generation/CharacterReport.h"

#include <QFileInfo>
#include <QSaveFile>

CharacterFormat formatForFile(const QString& path, CharacterFormat chosen)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"txt")
        return CharacterFormat::PlainText;
    if (extension == u"md")
        return CharacterFormat::Markdown;
    if (extension == u"json")
        return CharacterFormat::Json;
    return chosen;
}

QByteArray characterFileContent(const Character& character, CharacterFormat format)
{
    switch (format) {
    case CharacterFormat::PlainText:
        return statBlock(character).toUtf8();
    case CharacterFormat::Markdown:
        return characterMarkdown(character).toUtf8();
    case CharacterFormat::Json:
        break;
    }
    return characterJson(character) + '\n';
}

std::optional<QString> saveCharacter(const Character& character, const QString& path,
                                     CharacterFormat format)
{
    if (QFileInfo(path).suffix().compare(u"stm", Qt::CaseInsensitive) == 0)
        return QStringLiteral("A character is not saved as a system file (.stm)");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray content = characterFileContent(character, format);
    if (file.write(content) != content.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}
