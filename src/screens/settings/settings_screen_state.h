// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

class AuthProvider;
class BusinessSettingsStore;

// The business settings form: company, tax, the ToyyibPay gateway and the WhatsApp provider.
// The texts are held by setting key; the three secret keys start empty and are only written
// (to the secure store) when something was typed into them, so no stored secret ever comes
// back onto the screen. Only those who may edit the settings see them; and only what was
// loaded can be saved over, so Save waits for the load and stays off when it failed.
class SettingsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Key -> text of every text setting, as typed.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // The secret keys that have a value stored.
    Q_PROPERTY(QStringList storedSecrets READ storedSecrets NOTIFY storedSecretsChanged)
    Q_PROPERTY(bool sandboxMode READ sandboxMode WRITE setSandboxMode NOTIFY flagsChanged)
    Q_PROPERTY(bool whatsappEnabled READ whatsappEnabled WRITE setWhatsappEnabled NOTIFY flagsChanged)
    Q_PROPERTY(QString whatsappProvider READ whatsappProvider WRITE setWhatsappProvider NOTIFY providerChanged)
    // The provider's place in providerChoices, or -1 for a provider that is none of them.
    Q_PROPERTY(int providerIndex READ providerIndex NOTIFY providerChanged)
    Q_PROPERTY(QStringList providerChoices READ providerChoices CONSTANT)
    Q_PROPERTY(QStringList providerLabels READ providerLabels CONSTANT)
    Q_PROPERTY(QString defaultGatewayName READ defaultGatewayName CONSTANT)
    Q_PROPERTY(QStringList placeholders READ placeholders CONSTANT)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY savingChanged)
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY accessChanged)
    // The stored settings are on the form: editing and saving may start.
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY loadChanged)
    // Why the stored settings could not be read; empty unless the load failed.
    Q_PROPERTY(QString loadFailure READ loadFailure NOTIFY loadChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY savingChanged)

public:
    // For the view: the application's settings store and session.
    explicit SettingsScreenState(QObject *parent = nullptr);
    SettingsScreenState(BusinessSettingsStore &store, AuthProvider &auth, QObject *parent);

    QVariantMap texts() const { return m_texts; }
    Q_INVOKABLE QString text(const QString &key) const { return m_texts.value(key).toString(); }
    Q_INVOKABLE void setText(const QString &key, const QString &text);
    const QStringList &storedSecrets() const { return m_storedSecrets; }
    bool sandboxMode() const { return _sandboxMode; }
    void setSandboxMode(bool on);
    bool whatsappEnabled() const { return _whatsappEnabled; }
    void setWhatsappEnabled(bool on);
    const QString &whatsappProvider() const { return _whatsappProvider; }
    void setWhatsappProvider(const QString &provider);
    int providerIndex() const;
    static QStringList providerChoices();
    static QStringList providerLabels();
    static QString defaultGatewayName();
    static QStringList placeholders();
    bool isSaving() const { return m_isSaving; }
    bool hasAccess() const;
    bool isLoaded() const { return m_isLoaded; }
    const QString &loadFailure() const { return m_loadFailure; }
    bool canSave() const { return m_isLoaded && !m_isSaving && hasAccess(); }

    // The text setting keys, in the form's order.
    static const QStringList &textKeys();

    // Opening: the stored settings, without waiting; nothing is read without access.
    Q_INVOKABLE void open();
    QCoro::Task<> openTask();
    // Every text empty but the tax rate's "0.00", both flags clear, the provider wasms.
    void initializeControllers();
    // Fills the form from settings: a flag is on only for the number 1.
    void loadSettings(const Json &settings);
    Q_INVOKABLE void save();
    // "Settings saved successfully" only once everything was written; refused unless canSave.
    QCoro::Task<> saveSettings();

Q_SIGNALS:
    void textsChanged();
    void storedSecretsChanged();
    void flagsChanged();
    void providerChanged();
    void savingChanged();
    void accessChanged();
    void loadChanged();
    void notice(const QString &text, int msec, const QColor &colour);

private:
    BusinessSettingsStore &m_store;
    AuthProvider &m_auth;
    QVariantMap m_texts;
    QStringList m_storedSecrets;
    bool _sandboxMode = false;
    bool _whatsappEnabled = false;
    QString _whatsappProvider;
    bool m_isSaving = false;
    bool m_isLoaded = false;
    QString m_loadFailure;
};
