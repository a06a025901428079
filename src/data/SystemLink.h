#pragma once

#include <QString>
#include <QUrl>

// Why the link of a system file opens nothing.
enum class LinkRefusal {
    None,
    Malformed,      // a web or file address that does not parse
    Scheme,         // an address of another scheme than http and https
    OtherComputer,  // a file address that names another host, or a Windows share
    NotDocument,    // a file whose name is not that of a document
    Missing,        // no file at that path
    NotRegularFile, // a folder, a device or a pipe
    TooLong,        // longer as it opens than the desktop can be handed
};

// What the link of a system file opens, which the window hands to the desktop and the check
// tool judges beforehand.
struct LinkTarget {
    QUrl url; // empty when nothing opens
    LinkRefusal refusal = LinkRefusal::None;
    QString reason;        // why it is refused, as the end of a sentence; empty when it is not
    bool relative = false; // a file by a path from the system file's folder
    bool refused() const { return refusal != LinkRefusal::None; }
};

// A system file comes from anyone, so its link opens a web page or a document, never a program.
//
// An address opens when it is http or https, or a line that begins with "www." (taken as
// https), with a host a name service could hold; every other scheme is refused. Anything else
// is a local file: a path (backslashes read as separators, a relative one taken from
// systemFolder, a drive letter no scheme) or a "file:" address of this computer. It opens only
// when it is a regular file whose name ends in a document's extension; the file is never read,
// its permissions not looked at. A symbolic link must end at a file that has a document's name
// too, and that file is what opens. An empty link opens nothing and is not refused. An address
// of more than longestOpenedLink characters as it opens (the web address encoded, or the file's
// "file:" address) is refused: the desktop's opener takes it as one argument of a program,
// which Linux holds to 128 KiB.
constexpr qsizetype longestOpenedLink = 100000;
LinkTarget linkTarget(const QString& link, const QString& systemFolder);

// The address that the link's caption shows: a web address as it opens, its host as the
// desktop gets it (the punycode form of a host that is not ASCII, so that a Cyrillic "а" in
// "аpple.com" shows as such) and what Qt encodes encoded ("\\" as "%5C", so that the host
// after an "@" shows as the host); the rest of it, and any other link, as the link writes it.
QString openedAddress(const QString& link, const LinkTarget& target);
