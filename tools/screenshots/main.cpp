// SPDX-License-Identifier: GPL-3.0-or-later
// Renders named scenes of the app's screens into PNG files, for a person to look at.
//   tallyvane-screenshots <outdir> [scene ...]   all scenes, or only those named
//   tallyvane-screenshots --list                 the scene names
// Run it on a real X server (tools/screenshots/run uses xvfb-run): the Material style
// leaves some backgrounds blank on the offscreen platform.

#include "scenes.h"

#include "app/qml_import_path.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QSize>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

using namespace std::chrono_literals;

namespace {

void say(const QString &line)
{
    QTextStream(stderr) << line << Qt::endl;
}

bool anyImageLoading(const QQuickItem *item)
{
    // QQuickImageBase::Loading
    constexpr int Loading = 2;
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == Loading) {
        return true;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (const QQuickItem *child : children) {
        if (anyImageLoading(child)) {
            return true;
        }
    }
    return false;
}

// Polls until done() or the limit; true when done.
QCoro::Task<bool> settle(std::function<bool()> done, std::chrono::milliseconds limit)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limit.count()) {
            co_return false;
        }
        co_await QCoro::sleepFor(20ms);
    }
    co_return true;
}

// size, when valid, replaces the scene's own window size.
QCoro::Task<bool> render(Scene scene, QDir outdir, QSize size)
{
    SceneSetup setup = scene.setup();
    if (size.isValid()) {
        setup.size = size;
    }
    QQuickView view;
    addAppQmlImportPath(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties(setup.properties);
    view.setSource(setup.view);
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &error : view.errors()) {
            say(error.toString());
        }
        co_return false;
    }
    // Never larger than the screen, so a smaller screen shows the scene as a terminal of that
    // size would.
    view.resize(setup.size.boundedTo(view.screen()->size()));
    view.show();

    auto showing = settle([&view] { return view.isExposed(); }, 10s);
    const bool exposed = co_await std::move(showing);
    if (!exposed) {
        say(scene.name + QStringLiteral(": the window was never shown"));
        co_return false;
    }
    if (setup.prepare) {
        auto preparing = setup.prepare(view);
        co_await std::move(preparing);
    }
    QQuickItem *root = view.rootObject();
    auto loading = settle([root] { return !anyImageLoading(root); }, 10s);
    const bool loaded = co_await std::move(loading);
    if (!loaded) {
        say(scene.name + QStringLiteral(": images still loading after 10 s; taken as they are"));
    }
    // A few frames for bindings and layouts that follow the last image.
    co_await QCoro::sleepFor(100ms);

    const QString path = outdir.filePath(scene.name + QStringLiteral(".png"));
    if (!view.grabWindow().save(path, "PNG")) {
        say(QStringLiteral("Could not write ") + path);
        co_return false;
    }
    say(path);
    co_return true;
}

QCoro::Task<> renderAll(QList<Scene> scenes, QDir outdir, QSize size)
{
    int failures = 0;
    for (const Scene &scene : scenes) {
        auto picture = render(scene, outdir, size);
        const bool rendered = co_await std::move(picture);
        if (!rendered) {
            ++failures;
        }
    }
    QCoreApplication::exit(failures == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char *argv[])
{
    // Names and usage are answered before the GUI starts, so they need no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const QList<Scene> scenes = allScenes();
    // The same scenes at another window size: "--size 1024x768".
    QSize size;
    if (arguments.value(0) == QLatin1String("--size")) {
        const QStringList parts = arguments.value(1).split(QLatin1Char('x'));
        size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
        if (!size.isValid() || size.isEmpty()) {
            say(QStringLiteral("--size takes WIDTHxHEIGHT"));
            return 2;
        }
        arguments = arguments.mid(2);
    }
    if (arguments.value(0) == QLatin1String("--list")) {
        for (const Scene &scene : scenes) {
            QTextStream(stdout) << scene.name << Qt::endl;
        }
        return 0;
    }
    if (arguments.isEmpty()) {
        say(QStringLiteral("usage: tallyvane-screenshots [--size WIDTHxHEIGHT] <outdir> [scene ...] | --list"));
        return 2;
    }
    const QStringList names = arguments.mid(1);
    for (const QString &name : names) {
        const bool known = std::any_of(scenes.begin(), scenes.end(), [&](const Scene &scene) { return scene.name == name; });
        if (!known) {
            say(QStringLiteral("No scene named ") + name + QStringLiteral(" (see --list)"));
            return 2;
        }
    }
    QList<Scene> chosen;
    for (const Scene &scene : scenes) {
        if (names.isEmpty() || names.contains(scene.name)) {
            chosen << scene;
        }
    }
    const QDir outdir(arguments.first());
    if (!QDir().mkpath(outdir.absolutePath())) {
        say(QStringLiteral("Could not create ") + outdir.absolutePath());
        return 1;
    }

    // Pictures never touch this machine's real data or keyring.
    QTemporaryDir scratch;
    qputenv("TALLYVANE_DATA_DIR", scratch.path().toUtf8());
    qputenv("TALLYVANE_SECURE_STORE", "memory");

    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tallyvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Tallyvane POS"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QTimer::singleShot(0, &app, [chosen, outdir, size] { renderAll(chosen, outdir, size); });
    return QGuiApplication::exec();
}
