#include "backgroundload.h"

#include "runloader.h"

#include <algorithm>

namespace runscope {

// The loader's user ports on the worker: each call runs on the owner's thread, in order;
// the questions wait for the user's answer (Cancel, No, once the load is asked to stop).
// The loader asks for nothing else; the other dialogs answer as cancelled.
class BackgroundRunLoad::RelayPorts : public UserPorts {
public:
    RelayPorts(BackgroundRunLoad &load, std::stop_token stop) : m_load(load), m_stop(std::move(stop)) {}

    void setStatusText(const QString &text) override
    {
        m_load.m_calls.tell([&load = m_load, text] {
            load.m_statusText = text;
            load.m_hooks.ports().setStatusText(text);
        });
    }
    void beginBusy() override {}
    void endBusy() override {}
    void message(const QString &text) override
    {
        ask([&ports = m_load.m_hooks.ports(), text] {
            ports.message(text);
            return true;
        });
    }
    void error(const QString &text) override
    {
        ask([&ports = m_load.m_hooks.ports(), text] {
            ports.error(text);
            return true;
        });
    }
    bool confirm(const QString &text) override
    {
        return ask([&ports = m_load.m_hooks.ports(), text] { return ports.confirm(text); });
    }
    bool warnOkCancel(const QString &text) override
    {
        return ask([&ports = m_load.m_hooks.ports(), text] { return ports.warnOkCancel(text); });
    }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<std::uint32_t> pickColor(std::uint32_t) override { return std::nullopt; }
    std::optional<QString> openFileName(const QString &, const QString &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }

private:
    bool ask(std::function<bool()> question) { return m_load.m_calls.ask(std::move(question), m_stop); }

    BackgroundRunLoad &m_load;
    std::stop_token m_stop;
};

// The run record's seam on the worker: every call is told to the owner's hooks in order.
class BackgroundRunLoad::RelayHooks : public LoadHooks {
public:
    RelayHooks(BackgroundRunLoad &load, std::stop_token stop)
        : m_load(load), m_ports(load, std::move(stop)), m_expert(load.m_hooks.expertMode())
    {
    }

    UserPorts &ports() override { return m_ports; }
    bool expertMode() const override { return m_expert; }
    void trace(const QString &line) override
    {
        tell([line](LoadHooks &hooks) { hooks.trace(line); });
    }
    void setChannelSource(int channel, const QString &path) override
    {
        tell([channel, path](LoadHooks &hooks) { hooks.setChannelSource(channel, path); });
    }
    void setChannelCaption(int channel, const QString &caption) override
    {
        tell([channel, caption](LoadHooks &hooks) { hooks.setChannelCaption(channel, caption); });
    }
    void setRunHint(const QString &hint) override
    {
        tell([hint](LoadHooks &hooks) { hooks.setRunHint(hint); });
    }
    void setRunTextColor(std::uint32_t color) override
    {
        tell([color](LoadHooks &hooks) { hooks.setRunTextColor(color); });
    }
    void runReady() override
    {
        tell([](LoadHooks &hooks) { hooks.runReady(); });
    }

private:
    void tell(std::function<void(LoadHooks &)> call)
    {
        m_load.m_calls.tell([&hooks = m_load.m_hooks, call = std::move(call)] { call(hooks); });
    }

    BackgroundRunLoad &m_load;
    RelayPorts m_ports;
    const bool m_expert; // read on the owner's thread before the work starts
};

BackgroundRunLoad::BackgroundRunLoad(LoadHooks &hooks, const QString &folder, std::function<void(Outcome)> done,
                                     const RunFiles &files)
    : m_hooks(hooks), m_files(files), m_done(std::move(done))
{
    m_work = BackgroundWork([this, folder](std::stop_token stop) { work(stop, folder); }, [this] { m_calls.wake(); });
}

BackgroundRunLoad::~BackgroundRunLoad()
{
    m_work.stop();
    m_calls.drop();
}

double BackgroundRunLoad::shareRead() const
{
    const std::uint64_t opened = m_watch.opened();
    if (opened == 0)
        return 0.0;
    return std::min(1.0, static_cast<double>(m_watch.walked()) / static_cast<double>(opened));
}

void BackgroundRunLoad::work(std::stop_token stop, const QString &folder)
{
    // Everything the loader touches is made here: the relay holds this thread's stop.
    m_watch.setStop(stop);
    ParseWatchScope scope(&m_watch);
    Outcome outcome;
    try {
        RelayHooks relay(*this, stop);
        auto run = std::make_shared<RunData>();
        RunLoader(*run, relay, m_files).LoadRun(folder);
        outcome.run = std::move(run);
    } catch (const LoadStopped &) {
        return; // the owner has gone or is going: what was read goes with this frame
    } catch (...) {
        outcome.error = std::current_exception();
    }
    m_calls.tell([this, outcome = std::move(outcome)] {
        m_finished = true;
        // A copy: the owner may let go of the load inside it.
        const auto done = m_done;
        done(outcome);
    });
}

} // namespace runscope
