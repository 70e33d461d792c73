// A small host window built on Qt 6, for the key tests: a top-level window
// with a native window a plug-in's editor is embedded in, as a host's plug-in
// window is, above a strip of the host's own (60 pixels high). It writes down
// every key its toolkit hands it, one line each:
//     press <keysym> <keycode> <state>     (state: the modifier bits, hex)
// after a first line "ready toplevel=<id> container=<id>" (decimal window
// ids). With --return it also hands every key back to the window embedded in
// the container, as a host that returns the keys it does not use does.
//
// Usage: qt6_key_host --log <file> [--title <text>] [--return]
//        [--width <px>] [--height <px>]

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include "ReturnKey.h"
// Xlib's macros would hide Qt's names.
#undef KeyPress
#undef KeyRelease
#undef None
#undef Bool
#undef FocusIn
#undef FocusOut

namespace
{
class HostWindow final : public QWidget
{
public:
    HostWindow (QFile& logFile, bool returnKeys, int width, int height) : log (&logFile), returning (returnKeys)
    {
        setFocusPolicy (Qt::StrongFocus);
        setFixedSize (width, height + 60);
        container.setParent (this);
        container.setAttribute (Qt::WA_NativeWindow);
        container.setGeometry (0, 0, width, height);
        container.setFocusPolicy (Qt::NoFocus);
    }

    unsigned long containerId() const { return (unsigned long)container.winId(); }

protected:
    void keyPressEvent (QKeyEvent* event) override { record (*event, true); }
    void keyReleaseEvent (QKeyEvent* event) override { record (*event, false); }

private:
    void record (QKeyEvent& event, bool isPress)
    {
        const char* name = XKeysymToString ((KeySym)event.nativeVirtualKey());
        log << (isPress ? "press " : "release ") << (name != nullptr ? name : "?") << ' ' << event.nativeScanCode()
            << " 0x" << Qt::hex << (event.nativeModifiers() & 0xff) << Qt::dec << '\n';
        log.flush();

        if (returning)
            if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
                returnKey (x11->display(), (Window)containerId(), isPress, event.nativeScanCode(),
                           event.nativeModifiers() & 0xff, (unsigned long)event.timestamp());
        event.accept(); // the host uses every key
    }

    QTextStream log;
    bool returning;
    QWidget container;
};
} // namespace

int main (int argc, char** argv)
{
    qputenv ("QT_QPA_PLATFORM", "xcb");
    QApplication app (argc, argv);

    QString logPath, title = "Qt key host";
    bool returning = false;
    int width = 600, height = 400;
    const auto args = app.arguments();
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--log" && i + 1 < args.size())
            logPath = args[++i];
        else if (args[i] == "--title" && i + 1 < args.size())
            title = args[++i];
        else if (args[i] == "--width" && i + 1 < args.size())
            width = args[++i].toInt();
        else if (args[i] == "--height" && i + 1 < args.size())
            height = args[++i].toInt();
        else if (args[i] == "--return")
            returning = true;
    }

    QFile logFile (logPath);
    if (logPath.isEmpty() || !logFile.open (QIODevice::WriteOnly | QIODevice::Text))
    {
        fprintf (stderr,
                 "usage: qt6_key_host --log <file> [--title <text>] [--return] [--width <px>] [--height <px>]\n");
        return 2;
    }

    HostWindow window (logFile, returning, width, height);
    window.setWindowTitle (title);
    window.show();
    window.setFocus();
    QTimer::singleShot (0,
                        [&]
                        {
                            QTextStream (&logFile) << "ready toplevel=" << (unsigned long)window.winId()
                                                   << " container=" << window.containerId() << '\n';
                            logFile.flush();
                        });
    return app.exec();
}
