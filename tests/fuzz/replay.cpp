// SPDX-License-Identifier: MIT
// A fuzz target's entry point run over files, without libFuzzer: each argument is a file, or a
// folder whose files are taken in name order. A broken promise aborts, after the file's name
// was printed, so any build keeps what the fuzzer once found.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// NOLINTNEXTLINE(readability-identifier-naming): the entry point of the target linked in
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

QStringList inputsOf(const QString &argument)
{
    const QFileInfo info(argument);
    if (!info.isDir())
        return { argument };
    QStringList files;
    const QDir folder(argument);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files.append(folder.filePath(name));
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const QString &input : inputsOf(QFile::decodeName(argv[i]))) {
            QFile file(input);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(input));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            std::fprintf(stderr, "replay: %s\n", qPrintable(input));
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                std::size_t(bytes.size()));
            ++replayed;
        }
    }
    // A corpus that was moved or emptied would otherwise pass unseen.
    if (replayed == 0) {
        std::fprintf(stderr, "replay: no input\n");
        return 1;
    }
    std::printf("replay: %d inputs, every promise held\n", replayed);
    return 0;
}
