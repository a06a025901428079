#pragma once

#include <QFileIconProvider>

// The icons and types that the file dialogs show, judged by a file's name and by whether it is a
// folder, never by its content. Qt's own provider reads the start of each file it lists to guess
// its type, on the window's thread, so one file whose read blocks (/proc/kmsg, a stalled network
// or FUSE mount) would freeze the window for good.
class FileNameIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    // "Drive" (the root, as Qt has it), "Folder", "<EXTENSION> File" (the last extension, in
    // capitals) or "File".
    QString type(const QFileInfo& info) const override;
};
