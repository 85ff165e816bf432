// runscope-cli interact: a pointer script fed to the pointer controller of a run's graph
// window, opened as selecting its run does and without a widget; the view, read-out,
// labels, dialogs, picks and mode after the last line as JSON, and optionally the picture.
#include "commands.h"
#include "jsonwriter.h"
#include "renderoptions.h"
#include "runwindow.h"

#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/pointer/pointercontroller.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <deque>

namespace runscope::cli {

namespace {

// One input dialog as the controller asked for it, reported under "dialogs" in the result.
struct Dialog {
    QString title, prompt, defaultText;
};

// The input dialogs answered from the script's queue; without a queued reply, cancelled.
class InteractPorts : public ScriptedPorts {
public:
    // Every request is recorded before a reply is taken, so dialogs the script left unanswered
    // still show in the result; queued replies are used in order, one per dialog.
    std::optional<QString> inputText(const QString &title, const QString &prompt, const QString &value) override
    {
        dialogs.push_back({title, prompt, value});
        if (replies.empty())
            return std::nullopt;
        const Reply reply = replies.front();
        replies.pop_front();
        if (reply.cancel)
            return std::nullopt;
        return reply.text;
    }
    // A queued answer: cancel makes the dialog return nullopt as if dismissed, otherwise text is
    // the typed reply, possibly empty.
    struct Reply {
        bool cancel = false;
        QString text;
    };
    // Filled by the script's "answer" lines, which must come before the line that opens the dialog
    // they answer.
    std::deque<Reply> replies;
    std::vector<Dialog> dialogs;
};

// The frame's side of the pointer: its three modes, status panels and colour picks.
struct PointerFrame {
    // The "mode" script command leaves at most one of these three true at a time.
    bool labelModeOn = false;
    bool areaModeOn = false;
    bool colorPickOn = false;
    // Panel 2 is stored at index 1; any other panel number lands at index 0.
    QString readout[2];     // status panels 1 and 2 as last written
    std::vector<int> picks; // channels handed to the colour pick

    // The lambdas capture this, so the frame must outlive the window's context; runInteractCommand
    // declares it before the window for that reason.
    void fill(RunWindowContext &context)
    {
        context.labelMode = [this] { return labelModeOn; };
        context.areaMode = [this] { return areaModeOn; };
        context.colorPickMode = [this] { return colorPickOn; };
        // Lets the controller end area mode by itself, which the result's "mode" then shows.
        context.endAreaMode = [this] { areaModeOn = false; };
        context.setReadout = [this](int panel, const QString &text) { readout[panel == 2 ? 1 : 0] = text; };
        context.pickChannelColor = [this](TViewNodeData *, int channel) { picks.push_back(channel); };
    }
};

struct Line {
    QStringList words;
    PointerModifiers mods;
};

// Modifier words may stand anywhere in a line and are removed from the words, e.g. "press left 10
// 20 shift" gives press, left, 10, 20 with shift set.
Line Split(const QString &text)
{
    Line line;
    for (const QString &w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (w == QLatin1String("shift"))
            line.mods.shift = true;
        else if (w == QLatin1String("ctrl"))
            line.mods.ctrl = true;
        else if (w == QLatin1String("alt"))
            line.mods.alt = true;
        else
            line.words << w;
    }
    return line;
}

// out is written even when parsing fails (with 0); callers check the returned flag.
bool ToInt(const QString &text, int &out)
{
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

class ScriptRunner {
public:
    ScriptRunner(GraphCanvas &canvas, PointerController &pointer, PointerFrame &frame, InteractPorts &dialogs)
        : m_canvas(canvas), m_pointer(pointer), m_frame(frame), m_dialogs(dialogs)
    {
    }

    // Returns an empty text, or what is wrong with the line.
    QString Run(const QString &text)
    {
        const QString trimmed = text.trimmed();
        // Answer lines are handled before Split so the reply keeps its spacing and words like
        // "shift" are not taken as modifiers.
        if (trimmed == QLatin1String("answer") || trimmed.startsWith(QLatin1String("answer "))) {
            // The reply is the rest of the line after "answer " (it may be empty).
            const qsizetype at = text.indexOf(QLatin1String("answer")) + 7;
            const QString rest = at < text.size() ? text.mid(at) : QString();
            // Only the exact trimmed line "answer cancel" queues a cancel; any other text becomes
            // the reply.
            if (trimmed == QLatin1String("answer cancel"))
                m_dialogs.replies.push_back({true, QString()});
            else
                m_dialogs.replies.push_back({false, rest});
            return {};
        }
        const Line line = Split(text);
        // Blank lines and lines of only modifier words do nothing.
        if (line.words.isEmpty())
            return {};
        const QString &cmd = line.words[0];
        if (cmd == QLatin1String("press") || cmd == QLatin1String("release")) {
            int x = 0, y = 0;
            if (line.words.size() < 4 || !ToInt(line.words[2], x) || !ToInt(line.words[3], y))
                return QStringLiteral("%1 needs left|right X Y").arg(cmd);
            PointerButton button;
            if (line.words[1] == QLatin1String("left"))
                button = PointerButton::Left;
            else if (line.words[1] == QLatin1String("right"))
                button = PointerButton::Right;
            else
                return QStringLiteral("%1 needs left|right X Y").arg(cmd);
            if (cmd == QLatin1String("release")) {
                if (line.words.size() != 4)
                    return QStringLiteral("unexpected words after release");
                m_pointer.ReleaseEvent(button, x, y, line.mods);
                return {};
            }
            // Without "at SECONDS", the first press happens at 0 s and each later one 10 s after
            // the previous press: press, press at 1.5, press gives 0, 1.5 and 11.5.
            double at = m_pressCount == 0 ? 0.0 : m_lastPress + 10.0;
            if (line.words.size() == 6 && line.words[4] == QLatin1String("at")) {
                bool ok = false;
                at = line.words[5].toDouble(&ok);
                if (!ok)
                    return QStringLiteral("at needs SECONDS");
            } else if (line.words.size() != 4) {
                return QStringLiteral("unexpected words after press");
            }
            // The count and last time change only once the line is valid, so a rejected press does
            // not shift later default times.
            ++m_pressCount;
            m_lastPress = at;
            m_pointer.PressEvent(button, x, y, line.mods, at);
            return {};
        }
        if (cmd == QLatin1String("move")) {
            int x = 0, y = 0;
            if (line.words.size() != 3 || !ToInt(line.words[1], x) || !ToInt(line.words[2], y))
                return QStringLiteral("move needs X Y");
            m_pointer.MoveEvent(x, y, line.mods);
            return {};
        }
        // "leave" with extra words, like "mode", "zoomdialog" or "scale" with the wrong word
        // count, falls through to the unknown-line error.
        if (cmd == QLatin1String("leave") && line.words.size() == 1) {
            m_pointer.Leave();
            return {};
        }
        if (cmd == QLatin1String("wheel")) {
            int delta = 0;
            if (line.words.size() != 2 || !ToInt(line.words[1], delta))
                return QStringLiteral("wheel needs DELTA");
            m_pointer.WheelEvent(delta, line.mods);
            return {};
        }
        if (cmd == QLatin1String("mode") && line.words.size() == 2) {
            // The named mode flips and every other mode is switched off: "mode label" twice ends
            // with no mode, and "mode area" after "mode label" leaves only area on.
            bool *modes[3] = {&m_frame.labelModeOn, &m_frame.areaModeOn, &m_frame.colorPickOn};
            const QStringList names{QStringLiteral("label"), QStringLiteral("area"), QStringLiteral("color")};
            const qsizetype which = names.indexOf(line.words[1]);
            if (which < 0)
                return QStringLiteral("mode needs label|area|color");
            const bool on = !*modes[which];
            for (bool *m : modes)
                *m = false;
            *modes[which] = on;
            return {};
        }
        if (cmd == QLatin1String("zoomdialog") && line.words.size() == 2) {
            if (line.words[1] == QLatin1String("time"))
                m_pointer.ZoomLevelDialog(ZoomAxis::Time);
            else if (line.words[1] == QLatin1String("value"))
                m_pointer.ZoomLevelDialog(ZoomAxis::Value);
            else
                return QStringLiteral("zoomdialog needs time|value");
            return {};
        }
        if (cmd == QLatin1String("scale") && line.words.size() == 2) {
            // The scale actions are handed to the controller as callbacks rather than called on
            // the canvas directly.
            if (line.words[1] == QLatin1String("fit"))
                m_pointer.ScaleCommand([this] { m_canvas.ScaleToFitWindow(); });
            else if (line.words[1] == QLatin1String("one"))
                m_pointer.ScaleCommand([this] { m_canvas.ScaleOneToOne(); });
            else if (line.words[1] == QLatin1String("maxy"))
                m_pointer.ScaleCommand([this] { m_canvas.ScaleToMaxY(); });
            else
                return QStringLiteral("scale needs fit|one|maxy");
            return {};
        }
        // The error quotes the trimmed line, comment already stripped.
        return QStringLiteral("unknown script line '%1'").arg(trimmed);
    }

private:
    GraphCanvas &m_canvas;
    PointerController &m_pointer;
    PointerFrame &m_frame;
    InteractPorts &m_dialogs;
    // Count of accepted presses and the time of the last one, used for the default spacing of
    // press times.
    int m_pressCount = 0;
    double m_lastPress = 0;
};

// The channel whose drawing thread holds the label.
int ChannelOfLabel(const GraphCanvas &canvas, const data_point_label &label)
{
    for (int c = 0; c < kChannelCount; ++c)
        if (const TDrawingThread *t = canvas.DrawingThread(c); t && t->FindLabel(label) == &label)
            return c;
    return -1;
}

void PrintResult(const GraphCanvas &canvas, const PointerFrame &frame, const InteractPorts &dialogs)
{
    JsonWriter out(stdout);
    out.beginObject();
    // The view that was asked for, written alongside the fit scale, the two read-out panels,
    // labels, dialogs, picks and mode in a fixed key order.
    const ViewParams &v = canvas.requestedView();
    out.key("view");
    out.beginObject();
    // The comma operator writes the key, then its value, in one statement.
    out.key("xOffset"), out.value(v.xOffset);
    out.key("yOffset"), out.value(v.yOffset);
    out.key("xScale"), out.value(v.xScale);
    out.key("yScale"), out.value(v.yScale);
    out.endObject();
    out.key("fitXScale"), out.value(canvas.fitXScale());
    out.key("readout"), out.value(QStringList{frame.readout[0], frame.readout[1]});
    out.key("labels");
    out.beginArray();
    const LabelStore &labels = canvas.labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const data_point_label &l = labels[i];
        out.beginObject();
        out.key("channel"), out.value(ChannelOfLabel(canvas, l));
        out.key("seconds"), out.value(l.seconds);
        out.key("value"), out.value(l.value);
        out.key("text"), out.value(l.text);
        out.key("above"), out.value(l.above);
        out.endObject();
    }
    out.endArray();
    out.key("dialogs");
    out.beginArray();
    for (const Dialog &d : dialogs.dialogs) {
        out.beginObject();
        out.key("title"), out.value(d.title);
        out.key("prompt"), out.value(d.prompt);
        out.key("default"), out.value(d.defaultText);
        out.endObject();
    }
    out.endArray();
    out.key("picks");
    out.beginArray();
    for (int c : frame.picks)
        out.value(c);
    out.endArray();
    out.key("mode");
    // Label outranks area, and area outranks colour, though the mode command never leaves two of
    // them on.
    out.value(frame.labelModeOn ? "label" : frame.areaModeOn ? "area" : frame.colorPickOn ? "color" : "none");
    out.endObject();
    out.newline();
}

QString ParseOptions(const QStringList &args, RenderOptions &o, QString &script)
{
    // Claims only --script and returns nullopt for every other argument, so parseRenderArgs
    // handles those itself.
    const OwnOption own = [&script](const QString &a,
                                    const std::function<bool(QString &)> &value) -> std::optional<QString> {
        if (a != QLatin1String("--script"))
            return std::nullopt;
        // value fills script from the next argument; false means there was none.
        return value(script) ? QString() : QStringLiteral("--script needs a file name");
    };
    // The last callback reports a missing --script as a usage error.
    return parseRenderArgs(args, QStringLiteral("interact"), o, own, [&script] {
        return script.isEmpty() ? QStringLiteral("interact needs --script FILE") : QString();
    });
}

} // namespace

int runInteractCommand(const QStringList &args)
{
    RenderOptions o;
    QString scriptPath;
    if (const QString error = ParseOptions(args, o, scriptPath); !error.isEmpty())
        return usageError(error);
    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::ReadOnly))
        return usageError(QStringLiteral("cannot read the script '%1'").arg(scriptPath));
    // The script is read whole and split on '\n'; a trailing '\r' is removed from each line later,
    // so CRLF files work.
    const QStringList script = QString::fromUtf8(scriptFile.readAll()).split(QLatin1Char('\n'));

    InteractPorts dialogs; // OK to the load error prompt and to confirmations
    PointerFrame frame;
    // The callback wires the frame's modes, read-out and colour picks into the window's context.
    OffscreenRunWindow window(o, dialogs, [&frame](RunWindowContext &context) { frame.fill(context); });
    GraphCanvas *opened = nullptr;
    try {
        // Open may throw; the message goes to stderr and the command returns 1.
        opened = window.Open(QFileInfo(o.folder).absoluteFilePath());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "runscope-cli: %s\n", e.what());
        return 1;
    }
    // No canvas or no loaded data also returns 1, with no message printed here.
    if (!opened || !opened->dataLoaded())
        return 1;
    GraphCanvas &canvas = *opened;
    PointerController pointer(canvas);
    // The first view is applied and fully drawn before the first script line, so pointer events
    // act on a drawn picture.
    ApplyFirstView(canvas, o);
    if (!WaitUntilDrawn(canvas))
        return drawingTimedOut();

    ScriptRunner runner(canvas, pointer, frame, dialogs);
    for (int n = 0; n < script.size(); ++n) {
        QString line = script[n];
        // '#' starts a comment anywhere on the line, also inside an answer's text: "answer a#b"
        // replies "a".
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0)
            line.truncate(hash);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (const QString error = runner.Run(line); !error.isEmpty())
            return usageError(QStringLiteral("script line %1: %2").arg(n + 1).arg(error));
        // Each line's effect is carried out before the next line runs, so later lines see its
        // result.
        if (!WaitUntilRequestCarriedOut(canvas))
            return drawingTimedOut();
    }
    if (!o.out.isEmpty()) {
        if (!WaitUntilDrawn(canvas))
            return drawingTimedOut();
        // The picture is made only when an output file was given, and only after the last drawing
        // has finished.
        const QImage picture = canvas.FlattenLayers(GraphCanvas::FlattenFor::Print);
        // Converted to RGB32, which drops any alpha channel, before saving as PNG.
        if (!picture.convertToFormat(QImage::Format_RGB32).save(o.out, "PNG", 80)) {
            std::fprintf(stderr, "runscope-cli: cannot write '%s'\n", o.out.toLocal8Bit().constData());
            return 1;
        }
    }
    // The JSON result is printed only after every line succeeded and any picture was written.
    PrintResult(canvas, frame, dialogs);
    return 0;
}

} // namespace runscope::cli
