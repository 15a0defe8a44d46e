/*
 * Runs a Python AT-SPI client as a child process and talks to it one line at a time: ask() writes
 * each command as one compact JSON line to its stdin and reads one JSON line back from its stdout,
 * recording problem_ whenever an answer is missing or not ok. Answers become AtspiNode trees
 * through the recursive fromJson, or AtspiEvent records. waitForApplication must come first,
 * because the pid_ it stores goes into later tree, sync and action commands and filters fetched
 * events. Each fetched event is put in waiting_, which takeEvents and waitForEvent use up, and in
 * seen_, which keeps it until clearSeen().
 */
#include "support/AtspiClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace tavirel::test {

namespace {

// A missing key gives an empty string, since toString() of an undefined JSON value is empty.
AtspiReference atspiReferenceFrom(const QJsonObject& json)
{
    return { json.value("path").toString(), json.value("role").toString(), json.value("name").toString() };
}

// A value that is not an array gives an empty list, and an item that is not a string gives an
// empty entry.
QStringList atspiStringsFrom(const QJsonValue& value)
{
    QStringList strings;
    for (const QJsonValue& item : value.toArray())
        strings << item.toString();
    return strings;
}

} // namespace

// Targets are collected across every relation of this type, in order, so two relations of the same
// type yield both target lists one after the other, duplicates kept.
QStringList AtspiNode::relationNames(const QString& type) const
{
    QStringList names;
    for (const Relation& relation : relations)
        if (relation.type == type)
            for (const AtspiReference& target : relation.targets)
                names << target.name;
    return names;
}

// Pre-order: the node is tested before its children, and the first child subtree holding a match
// wins, so the result is the first match in document order.
const AtspiNode* AtspiNode::find(const std::function<bool(const AtspiNode&)>& match) const
{
    if (match(*this))
        return this;
    for (const AtspiNode& child : children)
        if (const AtspiNode* found = child.find(match))
            return found;
    return nullptr;
}

// Same order as find(); the pointers point into this tree, so they stay valid only while the tree
// lives unchanged.
std::vector<const AtspiNode*> AtspiNode::findAll(const std::function<bool(const AtspiNode&)>& match) const
{
    std::vector<const AtspiNode*> found;
    if (match(*this))
        found.push_back(this);
    for (const AtspiNode& child : children) {
        const auto more = child.findAll(match);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

// Compares addresses, not contents, so `descendant` must come from this very tree (from find(),
// say). Each level puts itself in front of its child's chain: for root > panel > button, the
// button gives {button}, the panel {panel, button} and the root {root, panel, button}.
std::vector<const AtspiNode*> AtspiNode::pathTo(const AtspiNode* descendant) const
{
    if (descendant == this)
        return { this };
    for (const AtspiNode& child : children) {
        std::vector<const AtspiNode*> below = child.pathTo(descendant);
        if (!below.empty()) {
            below.insert(below.begin(), this);
            return below;
        }
    }
    return { };
}

std::function<bool(const AtspiNode&)> AtspiNode::named(const QString& role, const QString& name)
{
    // Role and name are captured by value, so the matcher outlives its arguments; both must be
    // equal exactly.
    return [role, name](const AtspiNode& node) { return node.role == role && node.name == name; };
}

QString AtspiNode::outline(int depth) const
{
    // Two spaces per level: at depth 2 a button reads as four spaces, then [push button] "OK".
    QString line = QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("[%1] \"%2\"").arg(role, name);
    if (!description.isEmpty())
        line += QStringLiteral(" description \"%1\"").arg(description);
    if (value)
        line += QStringLiteral(" value %1%2").arg(value->current).arg(value->text.isEmpty() ? QString() : " \"" + value->text + "\"");
    if (text)
        line += QStringLiteral(" text \"%1\"").arg(*text);
    if (!states.isEmpty())
        line += QStringLiteral(" {%1}").arg(states.join(QLatin1Char(',')));
    for (const Relation& relation : relations)
        line += QStringLiteral(" %1: \"%2\"").arg(relation.type, relationNames(relation.type).join("\", \""));
    line += QLatin1Char('\n');
    for (const AtspiNode& child : children)
        line += child.outline(depth + 1);
    return line;
}

// Missing keys leave empty strings and lists, while value and text stay unset unless their key is
// present, which tells "no such interface" apart from an empty text. Children are read
// recursively, in order.
AtspiNode AtspiNode::fromJson(const QJsonObject& json)
{
    AtspiNode node;
    node.path = json.value("path").toString();
    node.role = json.value("role").toString();
    node.name = json.value("name").toString();
    node.description = json.value("description").toString();
    node.states = atspiStringsFrom(json.value("states"));
    for (const QJsonValue& relation : json.value("relations").toArray()) {
        Relation r;
        r.type = relation.toObject().value("type").toString();
        for (const QJsonValue& target : relation.toObject().value("targets").toArray())
            r.targets.push_back(atspiReferenceFrom(target.toObject()));
        node.relations.push_back(std::move(r));
    }
    if (json.contains("value")) {
        const QJsonObject v = json.value("value").toObject();
        node.value = Value { v.value("current").toDouble(), v.value("minimum").toDouble(), v.value("maximum").toDouble(),
            v.value("increment").toDouble(), v.value("text").toString() };
    }
    if (json.contains("text"))
        node.text = json.value("text").toString();
    node.actions = atspiStringsFrom(json.value("actions"));
    for (const QJsonValue& child : json.value("children").toArray())
        node.children.push_back(fromJson(child.toObject()));
    return node;
}

QString AtspiEvent::describe() const
{
    QString data;
    // An object is shown like a reference, by role and name; any other JSON value goes through
    // QVariant's string form.
    if (this->data.isObject())
        data = QStringLiteral("[%1] \"%2\"").arg(this->data.toObject().value("role").toString(),
            this->data.toObject().value("name").toString());
    else
        data = this->data.toVariant().toString();
    return QStringLiteral("%1(%2, %3, %4) from [%5] \"%6\"")
        .arg(type)
        .arg(detail1)
        .arg(detail2)
        .arg(data, source.role, source.name);
}

bool AtspiClient::busAvailable()
{
    // Only whether the variable is set and not empty; the bus itself is not contacted.
    return !qEnvironmentVariable("TAVIREL_ATSPI_BUS").isEmpty();
}

AtspiClient::AtspiClient()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The client finds the accessibility bus as a screen reader does: through org.a11y.Bus on its
    // session bus, never through a property some other program left on the display.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariable("TAVIREL_ATSPI_BUS"));
    environment.remove("DISPLAY");
    environment.remove("AT_SPI_BUS_ADDRESS");
    // The in-memory GSettings backend keeps the client from reading or writing settings on disk,
    // and PYTHONDONTWRITEBYTECODE stops Python writing bytecode files.
    environment.insert("GSETTINGS_BACKEND", "memory");
    environment.insert("PYTHONDONTWRITEBYTECODE", "1");
    process_.setProcessEnvironment(environment);
    process_.setProgram(QStringLiteral(TAVIREL_ATSPI_PYTHON));
    process_.setArguments({ QStringLiteral(TAVIREL_ATSPI_CLIENT) });
    process_.start();
    // A failed start only sets problem_; each later ask() then fails at once because the process
    // is not running.
    if (!process_.waitForStarted(10000))
        problem_ = QStringLiteral("the AT-SPI client did not start: %1").arg(process_.errorString());
}

AtspiClient::~AtspiClient()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Asks the client to quit over the same line protocol, then kills it if it has not exited
    // within 5 s, so the destructor waits at most about 10 s.
    process_.write("{\"op\": \"quit\"}\n");
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

std::optional<QJsonObject> AtspiClient::ask(const QJsonObject& command, double seconds)
{
    if (process_.state() != QProcess::Running) {
        problem_ = QStringLiteral("the AT-SPI client is not running: ") + QString::fromUtf8(process_.readAllStandardError());
        return std::nullopt;
    }
    process_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    QElapsedTimer timer;
    timer.start();
    // Bytes left over from an earlier read are kept in pending_, so an answer that arrived along
    // with part of the next one is not lost. The loop ends with a failure, stderr included, on
    // timeout or when the process exits.
    while (!pending_.contains('\n')) {
        if (timer.elapsed() > seconds * 1000 || process_.state() != QProcess::Running) {
            problem_ = QStringLiteral("the AT-SPI client gave no answer to %1: %2")
                           .arg(QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)),
                               QString::fromUtf8(process_.readAllStandardError()));
            return std::nullopt;
        }
        // Waits up to 50 ms for output, drains stdout, and lets other Qt objects of the test
        // process handle their events meanwhile.
        process_.waitForReadyRead(50);
        pending_ += process_.readAllStandardOutput();
        QCoreApplication::processEvents();
    }
    // Only the first line is used up: with pending_ holding "A\nB", A is parsed and "B" waits for
    // the next ask().
    const qsizetype end = pending_.indexOf('\n');
    const QJsonObject answer = QJsonDocument::fromJson(pending_.left(end)).object();
    pending_.remove(0, end + 1);
    // A line that is not a JSON object parses to an empty object, whose "ok" is false, so it
    // counts as a failure with an empty error.
    if (!answer.value("ok").toBool()) {
        problem_ = answer.value("error").toString();
        return std::nullopt;
    }
    return answer;
}

bool AtspiClient::waitForApplication(qint64 pid, double seconds)
{
    if (!busAvailable()) {
        problem_ = QStringLiteral("no accessibility bus: TAVIREL_ATSPI_BUS is not set (the atspi label's service)");
        return false;
    }
    // Stored before asking, so later calls name this pid even when this wait fails.
    pid_ = pid;
    // The client gets `seconds` to find the application; the reply deadline is 10 s longer, so the
    // client's own timeout answer can arrive first.
    return ask({ { "op", "app" }, { "pid", pid }, { "seconds", seconds } }, seconds + 10).has_value();
}

std::optional<AtspiNode> AtspiClient::tree(bool showingOnly, const QString& path)
{
    QJsonObject command { { "op", "tree" }, { "pid", pid_ }, { "showing", showingOnly } };
    if (!path.isEmpty())
        command.insert("path", path);
    // A whole tree can take long to read, hence 120 s instead of the 30 s default.
    const auto answer = ask(command, 120);
    if (!answer)
        return std::nullopt;
    return AtspiNode::fromJson(answer->value("tree").toObject());
}

bool AtspiClient::listen(const QStringList& kinds)
{
    return ask({ { "op", "listen" }, { "events", QJsonArray::fromStringList(kinds) } }).has_value();
}

void AtspiClient::fetchEvents()
{
    const auto answer = ask({ { "op", "events" } });
    if (!answer)
        return;
    for (const QJsonValue& item : answer->value("events").toArray()) {
        const QJsonObject json = item.toObject();
        AtspiEvent event;
        event.pid = json.value("pid").toInteger();
        // With no application chosen (pid_ 0) every event is kept; otherwise events of other
        // processes are dropped.
        if (pid_ && event.pid != pid_)
            continue;
        event.type = json.value("type").toString();
        event.detail1 = json.value("detail1").toInt();
        event.detail2 = json.value("detail2").toInt();
        event.data = json.value("data");
        event.source = atspiReferenceFrom(json.value("source").toObject());
        // Each event goes both to the queue of untaken events and to the record that seen()
        // returns.
        waiting_.push_back(event);
        seen_.push_back(event);
    }
}

std::vector<AtspiEvent> AtspiClient::takeEvents()
{
    fetchEvents();
    // Copied oldest first, in the order fetchEvents appended them.
    std::vector<AtspiEvent> events(waiting_.begin(), waiting_.end());
    waiting_.clear();
    return events;
}

std::optional<AtspiEvent> AtspiClient::waitForEvent(const std::function<bool(const AtspiEvent&)>& match, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        fetchEvents();
        // Events that do not match are discarded here, though seen() still holds them; those after
        // the match stay in waiting_.
        while (!waiting_.empty()) {
            const AtspiEvent event = waiting_.front();
            waiting_.pop_front();
            if (match(event))
                return event;
        }
        // Checked only after one fetch and drain, so even `seconds` 0 looks at the events already
        // sent.
        if (timer.elapsed() > seconds * 1000)
            return std::nullopt;
        process_.waitForReadyRead(20);
        QCoreApplication::processEvents();
    }
}

bool AtspiClient::settle()
{
    // The client answers "sync" only after the application's earlier events, so the fetch that
    // follows gets them all.
    if (!ask({ { "op", "sync" }, { "pid", pid_ } }))
        return false;
    fetchEvents();
    return true;
}

bool AtspiClient::doAction(const QString& path, const QString& action)
{
    return ask({ { "op", "action" }, { "pid", pid_ }, { "path", path }, { "action", action } }).has_value();
}

} // namespace tavirel::test
