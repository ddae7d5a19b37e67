// The gm-dev-server dashboard. Everything from the store is player-supplied text: the page is
// built with createElement and textContent only, never with HTML strings.
"use strict";

const RefreshMs = 3000;
const charts = {};
let selectedPlayer = null;

function el(tag, options = {}, children = []) {
    const node = document.createElement(tag);
    if (options.className) node.className = options.className;
    if (options.text !== undefined && options.text !== null) node.textContent = String(options.text);
    for (const [name, value] of Object.entries(options.data || {})) node.dataset[name] = String(value);
    for (const child of children) node.appendChild(child);
    return node;
}

function cell(value, className) {
    return el("td", { text: value === null || value === undefined ? "" : value, className });
}

function numberCell(value) {
    return cell(value, "number");
}

function emptyRow(table) {
    const columns = document.querySelectorAll(`#${table} thead th`).length;
    const row = el("tr", {}, [el("td", { text: "nothing yet", className: "empty" })]);
    row.firstChild.colSpan = columns;
    return row;
}

function fillBody(table, rows) {
    const body = document.querySelector(`#${table} tbody`);
    body.replaceChildren(...(rows.length ? rows : [emptyRow(table)]));
}

function duration(seconds) {
    seconds = Math.round(seconds);
    if (seconds < 60) return `${seconds} s`;
    const minutes = Math.floor(seconds / 60);
    if (minutes < 60) return `${minutes} min ${String(seconds % 60).padStart(2, "0")} s`;
    return `${Math.floor(minutes / 60)} h ${String(minutes % 60).padStart(2, "0")} min`;
}

function time(ms) {
    return ms ? new Date(ms).toLocaleTimeString("en-GB") : "";
}

function dateTime(ms) {
    return ms ? new Date(ms).toLocaleString("en-GB") : "";
}

function percent(rate) {
    return `${Math.round(rate * 1000) / 10} %`;
}

async function api(resource, missingIsNull = false) {
    const response = await fetch(`/dashboard/api/${resource}`, { cache: "no-store", credentials: "same-origin" });
    if (response.status === 404 && missingIsNull) return null;
    if (response.status === 401) throw new Error("the dashboard token is missing or wrong: open the address gm-dev-server printed");
    if (!response.ok) throw new Error(`${resource}: HTTP ${response.status}`);
    return response.json();
}

function chart(id, config) {
    if (!window.Chart) return;
    if (charts[id]) {
        charts[id].data = config.data;
        charts[id].update("none");
        return;
    }
    config.options = Object.assign({ animation: false, responsive: true, maintainAspectRatio: false }, config.options || {});
    charts[id] = new window.Chart(document.getElementById(id), config);
}

function renderServer(server) {
    document.getElementById("server").textContent = `${server.baseUrl} · game id ${server.gameId}`;
    const faults = server.faults;
    const active = [];
    if (faults.failStatus) active.push(`failStatus ${faults.failStatus}`);
    if (faults.delayMs) active.push(`delayMs ${faults.delayMs}`);
    if (faults.malformed) active.push("malformed");
    if (faults.reject) active.push("reject");
    const where = faults.paths.length ? ` on ${faults.paths.join(", ")}` : "";
    document.getElementById("quality-note").textContent = server.qualitySetting
        ? `The handshake hands out quality level ${server.qualitySetting}; devices report what they measured with it.`
        : "The handshake hands out no quality level.";
    document.getElementById("faults").textContent =
        active.length ? `Fault switches now: ${active.join(", ")}${where}` : "No fault switch is on.";
}

function renderTotals(totals) {
    const payments = totals.paymentsByCurrency
        .map((entry) => `${entry.payments} × ${entry.currency || "no currency"}${entry.total ? ` (${entry.total})` : ""}`)
        .join(", ");
    const cards = [
        ["players", "Players", totals.players],
        ["sessions", "Sessions", totals.sessions],
        ["playSeconds", "Play time", duration(totals.playSeconds)],
        ["payments", "Payments", totals.payments],
        ["progressRecords", "Progress records", totals.progressRecords],
        ["handshakes", "Handshakes", totals.handshakes],
    ].map(([key, label, value]) =>
        el("div", { className: "card", data: { total: key, value: totals[key] } }, [
            el("div", { className: "value", text: value }),
            el("div", { className: "label", text: key === "payments" && payments ? `${label}: ${payments}` : label }),
        ]));
    document.getElementById("totals").replaceChildren(...cards);
}

function renderFunnel(funnel) {
    fillBody("funnel", funnel.map((row) =>
        el("tr", { data: { level: row.level } }, [
            cell(`Level ${row.level}`),
            numberCell(row.players),
            numberCell(row.attempts),
            numberCell(row.wins),
            numberCell(row.losses),
            numberCell(percent(row.lossRate)),
            numberCell(duration(row.secondsPerAttempt)),
        ])));
    chart("funnel-chart", {
        type: "bar",
        data: {
            labels: funnel.map((row) => `Level ${row.level}`),
            datasets: [
                { label: "Players reached", data: funnel.map((row) => row.players), backgroundColor: "#3b6fd8", yAxisID: "y" },
                { label: "Attempts", data: funnel.map((row) => row.attempts), backgroundColor: "#9db7ec", yAxisID: "y" },
                { label: "Loss rate %", type: "line", data: funnel.map((row) => Math.round(row.lossRate * 100)),
                  borderColor: "#d04a3a", backgroundColor: "#d04a3a", yAxisID: "rate" },
            ],
        },
        options: {
            scales: {
                y: { beginAtZero: true, ticks: { precision: 0 }, title: { display: true, text: "players / attempts" } },
                rate: { position: "right", min: 0, max: 100, grid: { drawOnChartArea: false }, title: { display: true, text: "loss rate %" } },
            },
        },
    });
}

function renderSessions(sessions) {
    document.getElementById("sessions-note").textContent =
        `${sessions.count} ${sessions.count === 1 ? "session" : "sessions"}; ` +
        `a pause of more than ${sessions.gapSeconds} s between reports starts a new one.`;
    chart("sessions-chart", {
        type: "bar",
        data: {
            labels: sessions.histogram.map((bucket) => bucket.label),
            datasets: [{ label: "Sessions", data: sessions.histogram.map((bucket) => bucket.sessions), backgroundColor: "#2f9e5b" }],
        },
        options: { scales: { y: { beginAtZero: true, ticks: { precision: 0 } } }, plugins: { legend: { display: false } } },
    });
}

function renderGroups(groups) {
    fillBody("ab-groups", groups.abGroups.map((group) =>
        el("tr", {}, [
            cell(group.abTestId === null ? "none" : group.abTestId),
            cell(group.abTestGroup === null ? "" : group.abTestGroup),
            numberCell(group.players),
        ])));
    fillBody("quality", groups.quality.map((level) =>
        el("tr", {}, [
            cell(level.qualitySetting),
            numberCell(level.reports),
            numberCell(Math.round(level.averageInitialFps)),
            numberCell(Math.round(level.averageFinalFps)),
        ])));
}

function renderPlayers(players) {
    fillBody("players", players.map((player) => {
        const row = el("tr", { data: { player: player.playerId } }, [
            cell(player.playerId),
            cell(player.deviceId, "break"),
            cell(player.deviceModel),
            cell(player.clientVersion),
            cell(player.abTestId === null ? "" : `${player.abTestId} / ${player.abTestGroup}`),
            numberCell(player.highestLevel || ""),
            numberCell(duration(player.playSeconds)),
            numberCell(player.sessions),
            cell(dateTime(player.lastSeenAt)),
        ]);
        if (player.playerId === selectedPlayer) row.className = "selected";
        row.addEventListener("click", () => {
            location.hash = `player=${player.playerId}`;
        });
        return row;
    }));
}

function table(headings, rows) {
    return el("table", {}, [
        el("thead", {}, [el("tr", {}, headings.map((heading) => el("th", { text: heading })))]),
        el("tbody", {}, rows.map((values) => el("tr", {}, values.map((value) => cell(value))))),
    ]);
}

function renderPlayer(player) {
    const section = document.getElementById("player-section");
    section.hidden = false;
    document.getElementById("player-title").textContent = `Player ${player.playerId}`;
    const facts = [
        ["Device id", player.deviceId], ["Model", player.deviceModel], ["OS", player.deviceOs],
        ["Platform", player.platform], ["Language", player.lang], ["Client version", player.clientVersion],
        ["A/B", player.abTestId === null ? "none" : `${player.abTestId} / ${player.abTestGroup}`],
        ["Handshakes", player.handshakes], ["First seen", dateTime(player.createdAt)], ["Last seen", dateTime(player.lastSeenAt)],
    ];
    const parts = [
        table(["", ""], facts),
        el("h3", { text: "Progress" }),
        table(["Received", "Step", "Count", "Seconds", "Status"], player.progress.map((record) =>
            [time(record.receivedAt), record.stepName, record.stepCount, record.stepDuration, record.status === 1 ? "won" : "lost"])),
        el("h3", { text: "Session reports" }),
        table(["Received", "Key", "Seconds", "Confirmed", "Impressions"], player.sessionEntries.map((entry) =>
            [time(entry.receivedAt), entry.key, entry.duration, entry.confirmedAt ? time(entry.confirmedAt) : "no", entry.impressionData])
            .concat(player.legacySessions.map((entry) => [time(entry.receivedAt), "legacy", entry.duration, "", ""]))),
        el("h3", { text: "Payments" }),
        table(["Received", "Receipt", "Price", "Currency", "Subscription"], player.payments.map((payment) =>
            [time(payment.receivedAt), payment.receipt, payment.price, payment.currency, payment.isSubscription ? "yes" : "no"])),
        el("h3", { text: "A/B updates, advertiser ids and push tokens" }),
        table(["Received", "What", "Value"], [
            ...player.abTests.map((update) => [time(update.receivedAt), "A/B", `${update.abTestId} / ${update.abTestGroup}`]),
            ...player.advertiserIds.map((id) => [time(id.receivedAt), `advertiser id (${id.source})`, id.advertiserId]),
            ...player.pushTokens.map((token) => [time(token.receivedAt), "push token", token.pushToken]),
        ]),
        el("h3", { text: "Requests" }),
        requestTable(player.requests),
    ];
    document.getElementById("player").replaceChildren(...parts);
}

function requestRows(requests) {
    return requests.map((request) =>
        el("tr", {}, [
            cell(time(request.at)),
            cell(`${request.method} ${request.path}`, "break"),
            cell(request.status, request.status === 200 ? "status-ok" : "status-bad"),
            cell(request.returnCode),
            cell(request.playerId),
            cell(request.faults.join(", ")),
            cell(request.note),
        ]));
}

function requestTable(requests) {
    const headings = ["Time", "Request", "Status", "Code", "Player", "Fault switches", "Note"];
    return el("table", {}, [
        el("thead", {}, [el("tr", {}, headings.map((heading) => el("th", { text: heading })))]),
        el("tbody", {}, requestRows(requests)),
    ]);
}

function playerFromHash() {
    const match = /^#player=(\d+)$/.exec(location.hash);
    return match ? Number(match[1]) : null;
}

async function refresh() {
    const status = document.getElementById("status");
    try {
        selectedPlayer = playerFromHash();
        const [totals, funnel, sessions, groups, players, requests, player] = await Promise.all([
            api("totals"), api("funnel"), api("sessions"), api("groups"), api("players"), api("requests"),
            selectedPlayer === null ? null : api(`players/${selectedPlayer}`, true),
        ]);
        renderServer(requests.server);
        renderTotals(totals);
        renderFunnel(funnel);
        renderSessions(sessions);
        renderGroups(groups);
        renderPlayers(players);
        fillBody("requests", requestRows(requests.requests));
        if (player) renderPlayer(player);
        else document.getElementById("player-section").hidden = true;
        status.textContent = `updated ${time(Date.now())}${window.Chart ? "" : " (charts need Chart.js: install libjs-chart.js)"}`;
        status.className = "muted";
    } catch (error) {
        status.textContent = String(error.message || error);
        status.className = "status-bad";
    }
}

window.addEventListener("hashchange", refresh);
document.addEventListener("DOMContentLoaded", () => {
    refresh();
    setInterval(refresh, RefreshMs);
});
