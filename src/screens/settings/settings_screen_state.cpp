// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/settings_screen_state.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "platform/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/screen_access.h"
#include "services/business_settings_store.h"

#include <QPointer>

namespace {

// The provider assumed when the settings name none, and the first of providerChoices().
const QString kWasms = QStringLiteral("wasms");

bool flagOf(const Json &settings, const char *key)
{
    const Json &value = jsonMember(settings, key);
    // Only a number equal to 1 switches a flag on. A missing key, true and the string "1" all read
    // as off, which is why saveSettings() writes 1 or 0.
    return value.is_number() && value.get<double>() == 1.0;
}

} // namespace

SettingsScreenState::SettingsScreenState(QObject *parent)
    : SettingsScreenState(BusinessSettingsStore::instance(), AuthProvider::instance(), parent)
{
}

SettingsScreenState::SettingsScreenState(BusinessSettingsStore &store, AuthProvider &auth, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_auth(auth)
{
    // Gives every text, flag and the provider its default before anything is read from the store,
    // so the view has values from the start.
    initializeControllers();
    // A change of user or rights can alter both what may be seen and what may be saved, so both
    // are announced. With this as context, the connection ends with the screen.
    connect(&m_auth, &AuthProvider::changed, this, [this] {
        Q_EMIT accessChanged();
        Q_EMIT savingChanged();
    });
}

bool SettingsScreenState::hasAccess() const
{
    return ScreenAccess::mayEditSettings(m_auth);
}

// This list drives setText(), loadSettings() and saveSettings() alike: a text setting missing from
// it can be neither typed, shown nor saved.
const QStringList &SettingsScreenState::textKeys()
{
    static const QStringList keys{
        QStringLiteral("company_name"),         QStringLiteral("admin_notification_email"),
        QStringLiteral("company_phone"),        QStringLiteral("company_address"),
        QStringLiteral("tax_rate"),             QStringLiteral("toyyibpay_secret_key"),
        QStringLiteral("toyyibpay_category_code"), QStringLiteral("wasms_api_key"),
        QStringLiteral("wasms_device_id"),      QStringLiteral("threesixty_api_key"),
        QStringLiteral("whatsapp_receipt_template"), QStringLiteral("whatsapp_feedback_url")};
    return keys;
}

QStringList SettingsScreenState::providerChoices()
{
    return {kWasms, QStringLiteral("360messenger")};
}

// Runs parallel to providerChoices(): a label and its stored value share an index, so both lists
// must change together.
QStringList SettingsScreenState::providerLabels()
{
    return {defaultGatewayName() + QStringLiteral(" (Default)"), QStringLiteral("360Messenger")};
}

QString SettingsScreenState::defaultGatewayName()
{
    return QStringLiteral("WaSMS");
}

QStringList SettingsScreenState::placeholders()
{
    return {QStringLiteral("{company_name}"),  QStringLiteral("{invoice_number}"), QStringLiteral("{staff_name}"),
            QStringLiteral("{date_time}"),     QStringLiteral("{grand_total}"),    QStringLiteral("{url}"),
            QStringLiteral("{store_code}"),    QStringLiteral("{table_name}"),     QStringLiteral("{total_discount}"),
            QStringLiteral("{tender_amount}"), QStringLiteral("{change_amount}"),  QStringLiteral("{client_name}"),
            QStringLiteral("{feedback_url}")};
}

void SettingsScreenState::setText(const QString &key, const QString &text)
{
    // Ignores unknown keys, and also unchanged text, so that a field writing its own value back
    // sets off no further signal.
    if (!textKeys().contains(key) || m_texts.value(key).toString() == text) {
        return;
    }
    m_texts.insert(key, text);
    Q_EMIT textsChanged();
}

void SettingsScreenState::setSandboxMode(bool on)
{
    if (on != _sandboxMode) {
        _sandboxMode = on;
        Q_EMIT flagsChanged();
    }
}

void SettingsScreenState::setWhatsappEnabled(bool on)
{
    if (on != _whatsappEnabled) {
        _whatsappEnabled = on;
        Q_EMIT flagsChanged();
    }
}

void SettingsScreenState::setWhatsappProvider(const QString &provider)
{
    if (provider != _whatsappProvider) {
        _whatsappProvider = provider;
        Q_EMIT providerChanged();
    }
}

int SettingsScreenState::providerIndex() const
{
    // Gives -1 for a provider that is not among the choices. loadSettings() accepts such a value
    // from the store, and it is saved again unchanged unless another is picked.
    return int(providerChoices().indexOf(_whatsappProvider));
}

void SettingsScreenState::initializeControllers()
{
    // An empty object makes each lookup null: the texts become empty, the tax rate "0.00", both
    // flags off and the provider kWasms.
    loadSettings(Json::object());
}

void SettingsScreenState::loadSettings(const Json &settings)
{
    m_texts.clear();
    for (const QString &key : textKeys()) {
        const bool secret = BusinessSettingsStore::secretKeys().contains(key);
        const Json &value = jsonMember(settings, key.toStdString());
        QString text;
        // A secret's value is never copied into its field, even if the settings carry one. The
        // field stays empty, and storedSecrets tells separately which secrets exist.
        if (!secret && !value.is_null()) {
            text = JsonText::text(value);
        } else if (key == QLatin1String("tax_rate")) {
            text = QStringLiteral("0.00");
        }
        m_texts.insert(key, text);
    }
    _sandboxMode = flagOf(settings, "toyyibpay_sandbox_mode");
    _whatsappEnabled = flagOf(settings, "wasms_enabled");
    const Json &provider = jsonMember(settings, "whatsapp_provider");
    _whatsappProvider = provider.is_null() ? kWasms : JsonText::text(provider);
    // Signalled after all members are set, so a handler of one signal does not read old values of
    // the others.
    Q_EMIT textsChanged();
    Q_EMIT flagsChanged();
    Q_EMIT providerChanged();
}

void SettingsScreenState::open()
{
    openTask();
}

QCoro::Task<> SettingsScreenState::openTask()
{
    // Without access the store is not read at all.
    if (!hasAccess()) {
        co_return;
    }
    QPointer<SettingsScreenState> alive(this);
    try {
        auto loading = m_store.load();
        const BusinessSettingsStore::Loaded loaded = co_await std::move(loading);
        if (!alive) {
            co_return;
        }
        loadSettings(loaded.settings);
        // Names the secrets already stored, which the empty fields left by loadSettings() cannot
        // show.
        m_storedSecrets = loaded.storedSecrets;
        m_isLoaded = true;
        Q_EMIT storedSecretsChanged();
    } catch (const SecureStoreError &error) {
        if (!alive) {
            co_return;
        }
        // The defaults from the constructor stay on screen and m_isLoaded is not set by this path.
        m_loadFailure = QStringLiteral("Settings could not be read: ") + error.message();
    }
    // Reached after success and after a failed read, since both change what the screen shows.
    Q_EMIT loadChanged();
    Q_EMIT savingChanged();
}

void SettingsScreenState::save()
{
    saveSettings();
}

QCoro::Task<> SettingsScreenState::saveSettings()
{
    if (!canSave()) {
        co_return;
    }
    QPointer<SettingsScreenState> alive(this);
    // Set before the first wait, so that the view learns of the running save at once.
    m_isSaving = true;
    Q_EMIT savingChanged();
    Json settings = Json::object();
    QHash<QString, QString> typedSecrets;
    for (const QString &key : textKeys()) {
        const QString text = m_texts.value(key).toString();
        if (BusinessSettingsStore::secretKeys().contains(key)) {
            // An empty secret field means nothing new was typed. It is left out of typedSecrets,
            // not passed as an empty value, and typed secrets never enter the settings object.
            if (!text.isEmpty()) {
                typedSecrets.insert(key, text);
            }
        } else {
            settings[key.toStdString()] = text.toStdString();
        }
    }
    settings["toyyibpay_sandbox_mode"] = _sandboxMode ? 1 : 0;
    settings["wasms_enabled"] = _whatsappEnabled ? 1 : 0;
    settings["whatsapp_provider"] = _whatsappProvider.toStdString();
    std::optional<QString> failure;
    try {
        // The settings are moved away and not read again. typedSecrets is not moved, because the
        // loop after the save still needs its keys.
        auto saving = m_store.save(std::move(settings), typedSecrets);
        co_await std::move(saving);
    } catch (const SecureStoreError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = Errors::userText(error);
    }
    if (!alive) {
        co_return;
    }
    // Cleared before the failure is looked at, so a failed save does not leave the screen saving.
    // The typed secrets then stay in their fields for another try.
    m_isSaving = false;
    Q_EMIT savingChanged();
    if (failure) {
        Q_EMIT notice(QStringLiteral("Settings could not be saved: ") + *failure, 0, QColor());
        co_return;
    }
    // What was typed is stored now and leaves the screen.
    for (auto it = typedSecrets.cbegin(); it != typedSecrets.cend(); ++it) {
        m_texts.insert(it.key(), QString());
        // A replaced secret is already listed, so the check keeps each key in the list once.
        if (!m_storedSecrets.contains(it.key())) {
            m_storedSecrets.append(it.key());
        }
    }
    Q_EMIT textsChanged();
    Q_EMIT storedSecretsChanged();
    Q_EMIT notice(QStringLiteral("Settings saved successfully"), 4000, QColor());
}
