#include "virtualbus/VirtualMousePad.h"

#include "virtualbus/KeyboardInterfaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace ravo::virt {

namespace {

Q_LOGGING_CATEGORY(lcVirtualPad, "ravo.virtual.mousepad", QtWarningMsg)

constexpr size_t kReportLength = 64;
constexpr size_t kPayload = 8;
constexpr uint8_t kCommandReportId = 4;
constexpr uint8_t kEventReportId = 3;
constexpr uint8_t kCommandCollection = 4;
constexpr uint8_t kEventCollection = 3;
constexpr int kFormat = 1;
constexpr qint64 kMaxStateFileBytes = 1 << 16;

uint16_t Sum(const uint8_t* report) {
    uint32_t sum = 0;
    for (size_t i = 3; i < kReportLength; ++i)
        sum += report[i];
    return static_cast<uint16_t>(sum);
}

bool Inside(size_t offset, size_t length, size_t size) {
    return offset <= size && length <= size - offset;
}

size_t CollectionIndex(const VirtualDevice& device, uint8_t collection, size_t fallback) {
    for (size_t i = 0; i < device.InterfaceCount(); ++i)
        if (device.Spec(i).collectionNumber == collection)
            return i;
    return fallback;
}

template <size_t N>
bool FromHex(const QJsonObject& o, const char* key, std::array<uint8_t, N>& out) {
    const QByteArray bytes = QByteArray::fromHex(o.value(QLatin1String(key)).toString().toLatin1());
    if (bytes.size() != static_cast<qsizetype>(N))
        return false;
    std::memcpy(out.data(), bytes.constData(), N);
    return true;
}

template <size_t N>
QString Hex(const std::array<uint8_t, N>& bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(N)).toHex());
}

}  // namespace

std::vector<VirtualInterfaceSpec> MousePadInterfaces() {
    const auto descriptor = KeyboardInterface1Descriptor();
    const auto make = [&](uint8_t collection) {
        VirtualInterfaceSpec spec;
        spec.vendorId = kMousePadVendorId;
        spec.productId = kMousePadProductId;
        spec.version = kMousePadFirmwareVersion;
        spec.interfaceNumber = 1;
        spec.collectionNumber = collection;
        spec.reportDescriptor = descriptor;
        return spec;
    };
    return {make(kCommandCollection), make(kEventCollection)};
}

VirtualMousePadState VirtualMousePadState::Defaults() {
    VirtualMousePadState s;
    s.info[0] = 0x03;  // device type
    s.info[1] = static_cast<uint8_t>(kMousePadFirmwareVersion & 0xFF);
    s.info[2] = static_cast<uint8_t>(kMousePadFirmwareVersion >> 8);
    s.info[5] = static_cast<uint8_t>(kLightCount);
    for (size_t p = 0; p < kRecordCount; ++p) {
        uint8_t* r = s.Record(p);
        r[0] = 0;     // active record (only byte 0 of record 0 counts)
        r[1] = 0;     // mode value
        r[2] = 4;     // brightness
        r[3] = 2;     // 4 - speed
        r[4] = 0;     // direction
        r[5] = 1;     // multicolour
        r[6] = 0xFF;  // red
        for (size_t i = 9; i < kRecordLength; ++i)
            r[i] = static_cast<uint8_t>(0xA0 + i);  // the pad's own bytes, kept as they are
    }
    return s;
}

QByteArray VirtualMousePadState::Serialize() const {
    QJsonObject o;
    o.insert(QStringLiteral("format"), kFormat);
    o.insert(QStringLiteral("info"), Hex(info));
    o.insert(QStringLiteral("lightMemory"), Hex(lightMemory));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool VirtualMousePadState::Parse(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject o = document.object();
    if (o.value(QStringLiteral("format")).toInt(-1) != kFormat)
        return false;
    VirtualMousePadState parsed = *this;
    if (!FromHex(o, "info", parsed.info) || !FromHex(o, "lightMemory", parsed.lightMemory))
        return false;
    *this = parsed;
    return true;
}

VirtualMousePad::VirtualMousePad(VirtualMousePadState state, QString stateFile)
    : m_stateFile(std::move(stateFile)), m_state(std::move(state)) {}

VirtualMousePad::~VirtualMousePad() {
    std::lock_guard lock(m_mutex);
    (void)SaveLocked();  // a failure is logged; there is no one left to tell
}

std::shared_ptr<VirtualMousePad> VirtualMousePad::FromStateFile(const QString& path) {
    VirtualMousePadState state = VirtualMousePadState::Defaults();
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcVirtualPad, "cannot read the virtual mouse pad state %s: %s",
                      qUtf8Printable(path), qUtf8Printable(file.errorString()));
        } else if (file.size() > kMaxStateFileBytes ||
                   !state.Parse(file.read(kMaxStateFileBytes))) {
            state = VirtualMousePadState::Defaults();
            qCWarning(lcVirtualPad,
                      "the virtual mouse pad state %s is not valid; using the factory state",
                      qUtf8Printable(path));
        }
    }
    return std::make_shared<VirtualMousePad>(state, path);
}

QString VirtualMousePad::DefaultStateFilePath() {
    const QString explicitPath = qEnvironmentVariable("RAVO_TKL_VIRTUAL_PAD_STATE");
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/RAVO TKL RGB/virtual-mousepad.json");
}

void VirtualMousePad::OnAttached(const std::weak_ptr<VirtualDevice>& device) {
    std::lock_guard lock(m_mutex);
    m_device = device;
}

VirtualMousePadState VirtualMousePad::Snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

size_t VirtualMousePad::FrameCount() const {
    std::lock_guard lock(m_mutex);
    return m_frameLengths.size();
}

std::vector<size_t> VirtualMousePad::FrameLengths() const {
    std::lock_guard lock(m_mutex);
    return m_frameLengths;
}

void VirtualMousePad::DropAnswers(int count) {
    std::lock_guard lock(m_mutex);
    m_dropAnswers = count;
}

void VirtualMousePad::FailCommand(uint8_t command, int chunkIndex, uint8_t status) {
    std::lock_guard lock(m_mutex);
    m_fault = CommandFault{true, command, std::max(0, chunkIndex), status};
}

void VirtualMousePad::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_dropAnswers = 0;
    m_fault = CommandFault{};
}

std::vector<VirtualMousePad::Request> VirtualMousePad::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void VirtualMousePad::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_frameLengths.clear();
}

bool VirtualMousePad::OnOutputReport(VirtualDevice& device, size_t index,
                                     std::span<const uint8_t> report) {
    if (report.empty() || report[0] != kCommandReportId ||
        index != CollectionIndex(device, kCommandCollection, index))
        return true;
    uint8_t request[kReportLength] = {};
    std::memcpy(request, report.data(), std::min(report.size(), kReportLength));
    std::array<uint8_t, kReportLength> answer{};
    {
        std::lock_guard lock(m_mutex);
        Request logged;
        std::memcpy(logged.report.data(), request, kReportLength);
        const uint8_t code = request[3];
        bool faultHit = false;
        if (m_fault.armed && m_fault.command == code) {
            if (m_fault.remaining == 0) {
                faultHit = true;
                m_fault.armed = false;
            } else {
                --m_fault.remaining;
            }
        }
        if (m_dropAnswers != 0) {
            if (m_dropAnswers > 0)
                --m_dropAnswers;
            if (code != 0x12)
                m_requests.push_back(logged);
            return true;
        }
        answer[0] = kCommandReportId;
        std::memcpy(answer.data() + 3, request + 3, 4);  // echo code, length, offset
        const bool checksumOk =
            request[1] == (Sum(request) & 0xFF) && request[2] == (Sum(request) >> 8);
        if (!checksumOk)
            answer[7] = kStatusRejected;
        else if (faultHit)
            answer[7] = m_fault.status;
        else
            answer[7] = ExecuteLocked(request, answer.data() + kPayload);
        const uint16_t sum = Sum(answer.data());
        answer[1] = static_cast<uint8_t>(sum & 0xFF);
        answer[2] = static_cast<uint8_t>(sum >> 8);
        logged.answered = true;
        logged.status = answer[7];
        if (code == 0x12) {
            if (answer[7] == kStatusOk)
                m_frameLengths.push_back(request[4]);
        } else {
            m_requests.push_back(logged);
        }
    }
    device.QueueInput(index, answer);
    return true;
}

uint8_t VirtualMousePad::ExecuteLocked(const uint8_t* request, uint8_t* data) {
    const uint8_t code = request[3];
    const size_t length = request[4];
    const size_t offset = size_t{request[5]} | size_t{request[6]} << 8;
    const uint8_t* payload = request + kPayload;
    auto read = [&](const uint8_t* memory, size_t size) -> uint8_t {
        if (length > kMaxPayload || !Inside(offset, length, size))
            return kStatusRejected;
        std::memcpy(data, memory + offset, length);
        return kStatusOk;
    };
    switch (code) {
        case 0x01:
            m_inSettings = true;
            return kStatusOk;
        case 0x02:
            m_inSettings = false;
            return SaveLocked() ? kStatusOk : kStatusFailed;
        case 0x03:
            return read(m_state.info.data(), m_state.info.size());
        case 0x05:
            return read(m_state.lightMemory.data(), m_state.lightMemory.size());
        case 0x06:
            if (length > kMaxPayload || !Inside(offset, length, m_state.lightMemory.size()))
                return kStatusRejected;
            std::memcpy(m_state.lightMemory.data() + offset, payload, length);
            m_dirty = true;
            if (!m_inSettings && !SaveLocked())
                return kStatusFailed;
            return kStatusOk;
        case 0x12:
            // The pad has no more lights than its own.
            if (length == 0 || !Inside(offset, length, m_state.liveFrame.size()))
                return kStatusRejected;
            std::memcpy(m_state.liveFrame.data() + offset, payload, length);
            return kStatusOk;
        case 0xAA:
            data[0] = 0xFF;
            return kStatusOk;
        default: {  // key tables, macros and the rest are not the pad's
            uint8_t status = kStatusRejected;
            return ExecuteOtherLocked(code, request, data, status) ? status : kStatusRejected;
        }
    }
}

bool VirtualMousePad::SaveLocked() {
    if (m_stateFile.isEmpty() || !m_dirty)
        return true;
    const QFileInfo info(m_stateFile);
    QSaveFile file(m_stateFile);
    const QByteArray bytes = m_state.Serialize();
    if (!QDir().mkpath(info.absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcVirtualPad, "cannot write %s: %s", qUtf8Printable(m_stateFile),
                  qUtf8Printable(file.errorString()));
        return false;
    }
    m_dirty = false;
    return true;
}

bool VirtualMousePad::Announce(uint16_t code) {
    std::shared_ptr<VirtualDevice> device;
    {
        std::lock_guard lock(m_mutex);
        device = m_device.lock();
    }
    if (!device)
        return false;
    const uint8_t report[3] = {kEventReportId, static_cast<uint8_t>(code & 0xFF),
                               static_cast<uint8_t>(code >> 8)};
    device->QueueInput(CollectionIndex(*device, kEventCollection, 1), report);
    return true;
}

bool VirtualMousePad::ChangeOnPad(const std::function<void(VirtualMousePadState&)>& change) {
    bool kept = false;
    {
        std::lock_guard lock(m_mutex);
        change(m_state);
        m_dirty = true;
        kept = SaveLocked();
    }
    return Announce(kCodeResync) && kept;
}

}  // namespace ravo::virt
