// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/counter/pos_home_screen_state.h"

#include "core/money.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "screens/counter/checkout_dialog_state.h"
#include "services/display_service.h"
#include "services/restaurant_order_queue.h"
#include "widgets/awaited_dialog_state.h"

#include <QPointer>

// Connects the counter's view to the shared providers: taps and searches are passed on to them,
// and their signals come back as property changes or a reloaded queue. A checkout runs as a chain
// of coroutines: checkout() opens the dialog, waits for its answer, and on a sale updates the
// customer display, emits paid and opens the success message. The dialogs are children of this
// object, so after each wait the code first checks that the screen still exists.
PosHomeScreenState::PosHomeScreenState(QObject *parent)
    : PosHomeScreenState(PosProvider::instance(), DisplayService::instance(), AuthProvider::instance(),
                         RestaurantOrderQueue::instance(), parent)
{
}

// pos, display and auth are kept as references, so they must outlive this object.
PosHomeScreenState::PosHomeScreenState(PosProvider &pos, DisplayService &display, AuthProvider &auth,
                                       RestaurantOrderQueue &restaurantQueue, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_display(display)
    , m_auth(auth)
    , m_queue(restaurantQueue, &pos.refusedSales(), [](qint64 tableId) { return tr("Table %1").arg(tableId); }, this)
{
    // Counted once the screen opens, and again whenever the sync engine refuses a sale.
    m_queue.reload();
    connect(&m_pos, &PosProvider::refusedSalesChanged, &m_queue, &QueuedOrdersState::reload);
    connect(&m_pos, &PosProvider::syncFinished, &m_queue, &QueuedOrdersState::reload);
    connect(&m_pos, &PosProvider::cartChanged, this, &PosHomeScreenState::cartChanged);
    // Here, not in the overlay: the overlay is gone by the time the opening completes.
    connect(&m_pos, &PosProvider::shiftOpened, this, [this] { m_pos.fetchProducts(); });
}

void PosHomeScreenState::setSearchText(const QString &text)
{
    if (text != m_searchText) {
        m_searchText = text;
        Q_EMIT searchTextChanged();
        // Never throws.
        m_pos.fetchProducts(m_searchText, true);
    }
}

QString PosHomeScreenState::totalText() const
{
    return formatMoney(m_pos.total());
}

bool PosHomeScreenState::canCheckout() const
{
    return !m_pos.cart().empty();
}

void PosHomeScreenState::checkShiftStatusInBackground()
{
    // Never throws.
    m_pos.checkShiftStatus();
}

void PosHomeScreenState::refresh()
{
    // Never throws.
    m_pos.fetchProducts(m_searchText);
}

void PosHomeScreenState::clearSearch()
{
    // The text is cleared here instead of through setSearchText(), whose own fetch would only
    // filter the local catalogue. The fetch below also runs when the search was already empty.
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        Q_EMIT searchTextChanged();
    }
    m_pos.fetchProducts();
}

void PosHomeScreenState::addProductAt(int index)
{
    // Emitted for each tap, before the product is handed to the cart.
    Q_EMIT orderStarted();
    m_pos.addProductAt(index);
}

void PosHomeScreenState::updateQuantity(int index, int change)
{
    m_pos.updateQuantity(index, change);
}

void PosHomeScreenState::toggleCustomerDisplay()
{
    // Never throws.
    m_display.toggleCustomerDisplay();
}

void PosHomeScreenState::logout()
{
    // Never throws; the root application follows the session to the login screen.
    m_auth.logout();
}

void PosHomeScreenState::checkout()
{
    // The coroutine runs up to its first wait within this call, so m_checkoutOpen is already true
    // on return and a second tap does nothing.
    if (canCheckout() && !m_checkoutOpen) {
        showCheckoutDialog();
    }
}

QCoro::Task<> PosHomeScreenState::showCheckoutDialog()
{
    const QPointer<PosHomeScreenState> alive(this);
    m_checkoutOpen = true;
    auto *dialog = new CheckoutDialogState(m_pos.retailCart(), this);
    Q_EMIT checkoutRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    // The dialog is a child of the screen, so once the screen is gone neither may be touched.
    if (!alive) {
        co_return;
    }
    m_checkoutOpen = false;
    // The sale and figures are copied because they are needed after the dialog has been given up.
    // A dialog that ends without a sale leaves this empty, and nothing further happens.
    const std::optional<Json> sale = dialog->sale();
    const SaleFigures figures = dialog->figures();
    dialog->deleteLater();
    if (sale) {
        m_pos.retailCart().showPaidOnDisplay(figures);
        Q_EMIT paid(tr("Sale Successful!"), formatMoney(toRinggit(figures.change)));
        // Not awaited, and m_checkoutOpen is already false, so an open success message does not
        // hold back the next checkout.
        showSuccessDialog(*sale);
    }
}

// The sale is taken by value: the caller's copy is gone once showCheckoutDialog() ends, while this
// coroutine is still waiting.
QCoro::Task<> PosHomeScreenState::showSuccessDialog(Json sale)
{
    const QPointer<PosHomeScreenState> alive(this);
    const Json &message = jsonMember(sale, "message");
    auto *dialog = new MessageDialogState(QStringLiteral("Sale Successful!"),
                                          message.is_string() ? QString::fromStdString(message.get<std::string>())
                                                              : QStringLiteral("Sale completed successfully"),
                                          this);
    Q_EMIT saleSucceeded(dialog);
    auto closing = dialog->finished();
    co_await std::move(closing);
    if (alive) {
        dialog->deleteLater();
    }
}
