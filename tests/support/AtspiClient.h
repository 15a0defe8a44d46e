#pragma once

// What a screen reader reads of the real program: its objects and events on the accessibility bus, read
// by a real AT-SPI client (pyatspi, tests/support/atspi/atspi_client.py) that this class runs and talks
// to. A name or state set on a widget counts only once it arrives here.
//
// Needs the atspi label's service (scripts/lib/services.sh: a session bus serving org.a11y.Bus, named by
// TAVIREL_ATSPI_BUS) and a program started on it (ProgramRun::useAccessibilityBus). A test:
//
//     ProgramRun run;
//     run.useDisplay();
//     run.useAccessibilityBus();
//     QProcess& program = run.start();
//     AtspiClient client;
//     ASSERT_TRUE(client.waitForApplication(program.processId())) << client.problem();
//     client.listen({ "object:state-changed", "object:property-change" });
//     ... press keys with xdotool ...
//     const auto event = client.waitForEvent([](const AtspiEvent& e) { return e.type == "..."; });
//     const std::optional<AtspiNode> tree = client.tree();
//     const AtspiNode* level = tree->find(AtspiNode::named("slider", "Level"));

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tavirel::test {

// Who an event or a relation names.
struct AtspiReference {
    QString path;
    QString role; // AT-SPI's role name: "push button", "combo box", "radio button" ...
    QString name;
};

// One object as a client reads it, with everything under it.
struct AtspiNode {
    QString path;
    QString role;
    QString name;
    QString description;
    QStringList states; // AT-SPI's state names: "focused", "checked", "showing" ...
    struct Relation {
        QString type; // "labelled-by", "label-for", "controller-for" ...
        std::vector<AtspiReference> targets;
    };
    std::vector<Relation> relations;
    struct Value {
        double current = 0;
        double minimum = 0;
        double maximum = 0;
        double increment = 0;
        QString text; // the toolkit's words for the value, where it offers them
    };
    std::optional<Value> value;  // only where the object offers AT-SPI's Value interface
    std::optional<QString> text; // only where it offers the Text interface
    QStringList actions;
    std::vector<AtspiNode> children;

    bool has(const QString& state) const { return states.contains(state); }
    // The names of the objects this one has the relation `type` to, in order.
    QStringList relationNames(const QString& type) const;
    // Depth first, this object included.
    const AtspiNode* find(const std::function<bool(const AtspiNode&)>& match) const;
    std::vector<const AtspiNode*> findAll(const std::function<bool(const AtspiNode&)>& match) const;
    // The chain of objects from this one down to `descendant`, both included; empty when it is not here.
    std::vector<const AtspiNode*> pathTo(const AtspiNode* descendant) const;

    static std::function<bool(const AtspiNode&)> named(const QString& role, const QString& name);
    // One line per object, indented: for failure messages.
    QString outline(int depth = 0) const;

    static AtspiNode fromJson(const QJsonObject& json);
};

struct AtspiEvent {
    QString type; // "object:state-changed:checked", "object:property-change:accessible-name" ...
    int detail1 = 0;
    int detail2 = 0;
    QJsonValue data;
    AtspiReference source;
    qint64 pid = 0;

    QString describe() const;
};

class AtspiClient {
public:
    AtspiClient();
    ~AtspiClient();
    AtspiClient(const AtspiClient&) = delete;
    AtspiClient& operator=(const AtspiClient&) = delete;

    // Whether the service of the atspi label is there (scripts/lib/services.sh).
    static bool busAvailable();

    // Waits until the application of process `pid` is on the bus; later calls read that application.
    bool waitForApplication(qint64 pid, double seconds = 30);
    // The application's tree, or the object at `path` with what lies under it; `showingOnly` leaves out
    // the children of objects not on screen (a whole tree with its hidden pages takes a while to read).
    std::optional<AtspiNode> tree(bool showingOnly = false, const QString& path = { });
    // Records events of these kinds from now on ("object:state-changed" names all its sub-kinds).
    bool listen(const QStringList& kinds);
    // The application's events not yet taken, oldest first.
    std::vector<AtspiEvent> takeEvents();
    // Takes events until one that `match` accepts, which it returns; later ones wait for the next call.
    std::optional<AtspiEvent> waitForEvent(const std::function<bool(const AtspiEvent&)>& match, double seconds = 10);
    // Waits until every event the application sent so far is here (it answers a question of the client's
    // after them); then takeEvents() or seen() hold them all.
    bool settle();
    // Every event of the application fetched by the calls above, taken or not, oldest first, until clearSeen().
    const std::vector<AtspiEvent>& seen() const { return seen_; }
    void clearSeen() { seen_.clear(); }
    // Does the action named `action` ("Press", "Toggle", "Increase" ...) of the object at `path`.
    bool doAction(const QString& path, const QString& action);

    // What went wrong last, the client's own complaints included.
    QString problem() const { return problem_; }

private:
    std::optional<QJsonObject> ask(const QJsonObject& command, double seconds = 30);
    void fetchEvents();

    QProcess process_;
    QByteArray pending_;
    qint64 pid_ = 0;
    QString problem_;
    std::deque<AtspiEvent> waiting_;
    std::vector<AtspiEvent> seen_;
};

} // namespace tavirel::test
