/*
 * Routes a notification, given as a type and a sender name, through ordered tables to handlers
 * stored per action. Route tries each table of the matching type row by row, calls the bound
 * handler of every row that matches, then follows that row's flow: End stops everything and turns
 * off the toolkit default, Done moves on to the next table, and Continue tries the next row.
 * Binding an action again replaces its handler.
 */
#include "app/shell/NotifyRouter.h"

#include "profile/TextRoutines.h"

#include <QLoggingCategory>

namespace ravo {

Q_LOGGING_CATEGORY(lcNotify, "ravo.notify", QtWarningMsg)

NotifyRouter::NotifyRouter(std::vector<NotifyTable> tables) : m_tables(std::move(tables)) {}

void NotifyRouter::Bind(NotifyAction action, Handler handler) {
    // The action must be below Count, since it indexes the handler array directly.
    m_handlers[static_cast<size_t>(action)] = std::move(handler);
}

void NotifyRouter::Unbind(NotifyAction action) {
    m_handlers[static_cast<size_t>(action)] = nullptr;
}

bool NotifyRouter::IsBound(NotifyAction action) const {
    return static_cast<bool>(m_handlers[static_cast<size_t>(action)]);
}

namespace {

QString ToQString(std::string_view text) {
    // Table strings are taken as Latin-1 bytes.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

NotifyRouter::Result NotifyRouter::Route(const QString& type, const QString& sender,
                                         QObject* control) const {
    if (type != QLatin1String("timer"))
        qCDebug(lcNotify) << type << sender;

    // The sender is split once and reused for every prefix row.
    const NumberedName numbered = SplitNumberedName(sender);
    Result result;
    for (const NotifyTable& table : m_tables) {
        if (ToQString(table.type) != type)
            continue;
        for (const NotifyRoute& route : table.routes) {
            int number = -1;
            const QString name = ToQString(route.name);
            bool hit = false;
            switch (route.match) {
                case RouteMatch::AnySender:
                    hit = true;
                    break;
                case RouteMatch::Name:
                    hit = sender.compare(name, Qt::CaseInsensitive) == 0;
                    break;
                case RouteMatch::ExactName:
                    hit = sender == name;
                    break;
                case RouteMatch::Prefix:
                    // With the header's "prefix_" form, a sender "dpi_3" matches a row named "DPI"
                    // and passes number 3.
                    hit = numbered.ok && numbered.prefix.compare(name, Qt::CaseInsensitive) == 0;
                    if (hit)
                        number = numbered.number;
                    break;
            }
            if (!hit)
                continue;
            // A row counts as matched even when no handler is bound to its action.
            result.matched = true;
            const Handler& handler = m_handlers[static_cast<size_t>(route.action)];
            if (handler)
                handler(RoutedNotify{type, sender, control, number, route.arg1, route.arg2});
            if (route.flow == RouteFlow::End) {
                result.runDefault = false;
                return result;
            }
            if (route.flow == RouteFlow::Done)
                break;
        }
    }
    return result;
}

}  // namespace ravo
