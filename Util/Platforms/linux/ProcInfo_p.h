#pragma once

// Readers of the kernel's /proc text files, apart from the files so that they can be
// given any text.

#include <QByteArray>
#include <QString>

#include <optional>

namespace Zelvan::Util::Internal {

// The value of `key` ("model name", "cpu MHz") in the first processor's block of
// /proc/cpuinfo text, trimmed; the empty text if that block has no such key.
QString CpuInfoValue(const QByteArray& cpuinfo, const QByteArray& key);

// A "cpu MHz" value ("2596.122") rounded to whole MHz; nothing if it is not a number.
std::optional<unsigned int> RoundedMHz(const QString& value);

// The figure of `key` ("MemTotal") in /proc/meminfo text, in bytes (the kernel writes kB);
// nothing if the key is missing.
std::optional<unsigned long long> MemInfoBytes(const QByteArray& meminfo, const QByteArray& key);

} // namespace Zelvan::Util::Internal
