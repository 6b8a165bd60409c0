#ifndef TRASHINFORECORD_H
#define TRASHINFORECORD_H

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// The record a freedesktop.org trash keeps of each file in info/NAME.trashinfo.

// "[Trash Info]", Path= percent-encoded as in a URI (so that a newline or a
// percent sign in a name survives), DeletionDate= in local time. path is
// absolute for the home trash, relative to the top of the mount for a trash
// there; its bytes are the file system's.
QByteArray trashInfoRecord(const QByteArray &path, const QDateTime &deletedAt);

// The paths the Path= of a record may mean, as written: the record should
// hold it percent-encoded, but other programs (Qt 6.4 among them) write it
// as it is, so both readings are given, the encoded one first. Empty when
// the content is no record or names no path.
QStringList recordedPathReadings(const QByteArray &content);

#endif
