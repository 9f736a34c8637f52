// SPDX-License-Identifier: MIT
// A Qt image plugin that reads nothing and says where it was loaded from: loaded into a program,
// it appends the program's name and its own file's path, one line, to the file that
// KIVO_MARKER_FILE names.
#include <QImageIOPlugin>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

class MarkerPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "markerplugin.json")

public:
    Capabilities capabilities(QIODevice *, const QByteArray &) const override { return {}; }
    QImageIOHandler *create(QIODevice *, const QByteArray &) const override { return nullptr; }
};

namespace {

// At load, before Qt asks the plugin anything: what runs first in any plugin.
[[maybe_unused]] const bool marked = [] {
    const char *marker = std::getenv("KIVO_MARKER_FILE");
    Dl_info self {};
    if (!marker || ::dladdr(&marked, &self) == 0)
        return false;
    std::FILE *file = std::fopen(marker, "a");
    if (!file)
        return false;
    std::fprintf(file, "%s %s\n", program_invocation_short_name, self.dli_fname);
    std::fclose(file);
    return true;
}();

} // namespace

#include "markerplugin.moc"
