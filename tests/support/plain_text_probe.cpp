// SPDX-License-Identifier: GPL-3.0-or-later
#include "plain_text_probe.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTextDocument>

#include <functional>

namespace PlainTextProbe {

namespace {

// Overrides the one function through which the manager's get, post and other calls pass, so every
// kind of request is seen.
class RecordingManager : public QNetworkAccessManager
{
public:
    RecordingManager(std::function<void(const QUrl &)> record, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_record(std::move(record))
    {
    }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        // Records the address asked for, before an empty data URL takes its place.
        m_record(request.url());
        // Answered here, empty: nothing leaves the process.
        return QNetworkAccessManager::createRequest(operation, QNetworkRequest(QUrl(QStringLiteral("data:,"))), data);
    }

private:
    std::function<void(const QUrl &)> m_record;
};

// Rich for Text.RichText, StyledText and MarkdownText, and for AutoText when Qt would take the
// text for rich text.
bool rendersMarkup(const QObject &item)
{
    const int format = item.property("textFormat").toInt();
    constexpr int plain = 0;
    constexpr int automatic = 2;
    // Only the automatic format depends on the text: "NOTE" alone counts as plain there, while
    // under a rich format it counts as markup.
    return format == automatic ? Qt::mightBeRichText(item.property("text").toString()) : format != plain;
}

// Visits root, then its children, depth first; a null root visits nothing. Text items are known by
// having both properties, not by their class.
template<typename Visit>
void visitTexts(QQuickItem *root, const Visit &visit)
{
    if (!root) {
        return;
    }
    if (root->metaObject()->indexOfProperty("textFormat") >= 0 && root->metaObject()->indexOfProperty("text") >= 0) {
        visit(*root);
    }
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        visitTexts(child, visit);
    }
}

} // namespace

// The managers share the record, not the factory: the record outlives the factory if a manager
// does, and the mutex allows requests from several threads.
QNetworkAccessManager *RecordingNetworkFactory::create(QObject *parent)
{
    return new RecordingManager(
        [record = m_record](const QUrl &url) {
            const QMutexLocker lock(&record->mutex);
            record->urls << url.toString();
        },
        parent);
}

QStringList RecordingNetworkFactory::requested() const
{
    // The list is copied out under the lock, so the caller's copy does not change later.
    const QMutexLocker lock(&m_record->mutex);
    return m_record->urls;
}

QStringList itemsRenderingMarkup(QQuickItem *root)
{
    QStringList found;
    visitTexts(root, [&found](QQuickItem &item) {
        const QString text = item.property("text").toString();
        // Items without the marker are passed over even when their format is rich, so the
        // interface's own formatted labels are not reported.
        if (text.contains(QLatin1String("<font")) && rendersMarkup(item)) {
            found << QStringLiteral("%1 \"%2\": %3")
                         .arg(QString::fromLatin1(item.metaObject()->className()), item.objectName(), text);
        }
    });
    return found;
}

bool shownLiterally(QQuickItem *root, const QString &text)
{
    bool shown = false;
    visitTexts(root, [&](QQuickItem &item) {
        // The text may be part of a longer one, such as a label with a prefix. One matching item
        // is enough; hidden ones and those rendering markup do not count.
        shown = shown || (item.isVisible() && item.property("text").toString().contains(text) && !rendersMarkup(item));
    });
    return shown;
}

} // namespace PlainTextProbe
