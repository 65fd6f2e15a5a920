// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMutex>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include <memory>

// Text from outside reaches the screens as plain text: markup in a product name or a note must
// neither style the till's screen nor make it fetch anything.
namespace PlainTextProbe {

// A note as someone might type it: an image from elsewhere (on loopback, should anything try)
// and a large red word.
inline const QString Markup =
    QStringLiteral("<img src=\"http://127.0.0.1:9/note.png\"><font color=\"red\" size=\"6\">NOTE</font>");

// Records every request a QML engine's network access managers are asked for; none is sent.
class RecordingNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
    QStringList requested() const;

private:
    struct Record
    {
        QMutex mutex;
        QStringList urls;
    };
    std::shared_ptr<Record> m_record = std::make_shared<Record>();
};

// The text items under root (popups included, through the window's content item) whose text
// holds Markup's "<font" and that render it as markup, each as its class, object name and text.
QStringList itemsRenderingMarkup(QQuickItem *root);
// Whether a visible item under root shows text as it is, Markup within it.
bool shownLiterally(QQuickItem *root, const QString &text);

} // namespace PlainTextProbe
