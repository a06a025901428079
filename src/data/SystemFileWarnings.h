#pragma once

#include "data/GameSystem.h"
#include "data/LoadError.h"
#include "data/LoadSystem.h"
#include "data/WarningList.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What a review of a system file finds, beside the load and without changing it.
struct SystemFileReview {
    SystemFileWarnings warnings; // in line order, those of the whole file last
    bool opened = false;
    bool readsUtf8 = true; // false: not valid UTF-8, read as Windows-1252

    // Where the load fails, as the loader finds it: the kind and the line (0 when the file
    // cannot be opened). The warnings stop there.
    std::optional<FailureKind> failure;
    int failureLine = 0;
    QString failureProblem; // what is wrong there, in the author's words
    int failureColumn = 0;  // the text of the line it is about (see SystemFileWarning)
    int failureLength = -1;
};

// Reads the file at path as the loader would read it into `before` (the tables and counts that
// the previous loads left), and gathers the warnings. Nothing is changed.
SystemFileReview reviewSystemFile(const QString& path, const GameSystem& before);

class SystemFileConsumer;
// The same for `bytes` read as the content of the file at path (an editor's unsaved text);
// the path places a relative link. When `observer` is given, it is told every line the review
// reads too, just before the review; its records are never asked for.
SystemFileReview reviewSystemText(const QByteArray& bytes, const QString& path,
                                  const GameSystem& before, SystemFileConsumer* observer = nullptr);

// A load and its review.
struct ReviewedLoad {
    LoadResult load;
    SystemFileReview review;
};

// Loads the file at path on top of `before`, as loadSystemFile does, and reviews it in the same
// read: what loadSystemFile and reviewSystemFile give, for one read of the file.
ReviewedLoad loadAndReviewSystemFile(const QString& path, GameSystem before,
                                     RecordsKept kept = RecordsKept::All);
