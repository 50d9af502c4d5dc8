'use strict';

// The demo page. The access token comes from the address's fragment and goes with every API
// call in the "x-quendrix-token" header. Native services are asked for through the Quendrix
// window's message handler, which a plain browser does not have.

(() => {
  const views = ['overview', 'alerts', 'platforms', 'providers', 'projects'];
  const alertText = 'Hello from the Quendrix demo engine.';
  const outsidePage = 'https://www.iana.org/help/example-domains';
  const activityRefreshMs = 3000;

  const fragment = location.hash.slice(1);
  const token = /^[0-9a-f]+$/.test(fragment) ? fragment : null;
  const bridge = window.webkit?.messageHandlers?.quendrix ?? null;
  const $ = (id) => document.getElementById(id);

  if (!bridge) document.documentElement.classList.add('standalone');

  // --- the engine's API -------------------------------------------------------------------

  async function api(path, body) {
    const init = { cache: 'no-store', headers: { 'x-quendrix-token': token ?? '' } };
    if (body !== undefined) {
      init.method = 'POST';
      init.headers['content-type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    const response = await fetch(path, init);
    if (response.status === 204) return {};
    const data = await response.json().catch(() => ({}));
    if (!response.ok) throw new Error(data.error ?? `HTTP ${response.status}`);
    return data;
  }

  function report(event, fields = {}) {
    if (!token) return Promise.resolve();
    return api('/api/activity', { event, ...fields })
      .then(refreshActivity)
      .catch(() => {});
  }

  // --- native services --------------------------------------------------------------------

  function post(message) {
    if (!bridge) return false;
    bridge.postMessage(message);
    return true;
  }

  let noticeTimer = null;
  function notify(text, sticky = false) {
    const notice = $('notice');
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    if (!sticky) noticeTimer = setTimeout(() => (notice.hidden = true), 5000);
  }

  function needsWindow(what) {
    notify(`${what} needs the Quendrix window; this page is open in a plain browser.`);
  }

  // --- views ------------------------------------------------------------------------------

  let current = 'overview';

  function show(view) {
    current = view;
    document.body.dataset.view = view;
    for (const name of views) {
      $(`view-${name}`).hidden = name !== view;
      const tab = $(`nav-${name}`);
      if (name === view) tab.setAttribute('aria-current', 'page');
      else tab.removeAttribute('aria-current');
    }
    if (view === 'overview') refreshActivity();
  }

  window.quendrixGo = (view) => {
    const name = views.includes(view) ? view : 'overview';
    show(name);
    report('view', { view: name });
  };

  for (const name of views) {
    $(`nav-${name}`).addEventListener('click', () => window.quendrixGo(name));
  }

  // --- appearance -------------------------------------------------------------------------

  const darkQuery = matchMedia('(prefers-color-scheme: dark)');
  const scheme = () => (darkQuery.matches ? 'dark' : 'light');

  function showScheme() {
    $('color-scheme').textContent = scheme() === 'dark' ? 'Dark' : 'Light';
  }

  darkQuery.addEventListener('change', () => {
    showScheme();
    report('scheme-changed', { scheme: scheme() });
  });

  for (const value of ['light', 'dark', 'auto']) {
    $(`theme-${value}`).addEventListener('click', () => {
      for (const other of ['light', 'dark', 'auto']) {
        $(`theme-${other}`).setAttribute('aria-pressed', String(other === value));
      }
      if (!post(`theme:${value}`)) needsWindow('Setting the appearance');
      report('theme', { value });
    });
  }

  // --- folders and files ------------------------------------------------------------------

  function showPath(id, path) {
    const field = $(id);
    field.textContent = path;
    field.classList.remove('empty');
  }

  window.quendrixPickedFolder = (path) => {
    if (typeof path !== 'string') return;
    showPath('picked-folder', path);
    report('picked-folder', { path });
  };

  window.quendrixPickedProjectFolder = (path) => {
    if (typeof path !== 'string') return;
    showPath('picked-project-folder', path);
    report('picked-project-folder', { path });
  };

  $('pick-folder').addEventListener('click', () => {
    if (!post('pickFolder')) needsWindow('Choosing a folder');
  });
  $('pick-project-folder').addEventListener('click', () => {
    if (!post('pickProjectFolder')) needsWindow('Choosing a folder');
  });

  $('file-input').addEventListener('change', (event) => {
    const file = event.target.files[0];
    const field = $('file-name');
    field.hidden = !file;
    if (!file) return;
    field.textContent = file.name;
    report('file-chosen', { name: file.name });
  });

  // --- alerts -----------------------------------------------------------------------------

  $('show-alert').addEventListener('click', () => {
    window.alert(alertText);
    $('alert-result').textContent = `Closed at ${new Date().toLocaleTimeString()}.`;
    report('alert-closed');
  });

  // --- outside links ----------------------------------------------------------------------

  $('outside-open').addEventListener('click', () => {
    window.open(outsidePage, '_blank', 'noopener,noreferrer');
  });

  // --- account ----------------------------------------------------------------------------

  function randomHex(bytes) {
    return Array.from(crypto.getRandomValues(new Uint8Array(bytes)), (b) =>
      b.toString(16).padStart(2, '0'),
    ).join('');
  }

  function newSignInLink() {
    $('signin-link').textContent = `quendrix://auth?state=${randomHex(8)}&token=${randomHex(16)}`;
  }

  function showAccount(linked) {
    const state = $('signin-state');
    state.textContent = linked ? 'signed in' : 'signed out';
    state.dataset.state = linked ? 'signed-in' : 'signed-out';
    $('signout').hidden = !linked;
  }

  async function refreshAccount() {
    const account = await api('/api/account');
    showAccount(account.linked);
    return account.linked;
  }

  // The window calls this once a sign-in link has been passed to the engine.
  window.quendrixSignedIn = () => {
    refreshAccount()
      .catch(() => showAccount(false))
      .finally(() => report('signed-in'));
  };

  $('signin-open').addEventListener('click', () => {
    // A link of the app's own scheme goes to the desktop, which hands it back to Quendrix.
    window.open($('signin-link').textContent, '_blank', 'noopener');
    newSignInLink();
  });

  $('signout').addEventListener('click', () => {
    api('/api/account/unlink', {})
      .then(() => showAccount(false))
      .catch((error) => notify(`Signing out failed: ${error.message}`));
  });

  // --- keychain ---------------------------------------------------------------------------

  const secretProblems = {
    unavailable: 'The keychain is only reachable in the Quendrix window.',
    timeout: 'The keychain did not answer.',
  };

  async function secret(op) {
    const account = $('secret-account').value;
    const status = $('secret-status');
    const result = $('secret-result');
    const detail = $('secret-detail');
    if (!account) {
      detail.textContent = 'Give the secret a name first.';
      return;
    }
    const body = { op, account };
    if (op === 'set') body.value = $('secret-value').value;
    status.textContent = '…';
    status.className = '';
    result.textContent = '';
    detail.textContent = '';
    let reply;
    try {
      reply = await api('/api/secrets', body);
    } catch (error) {
      reply = { ok: false, error: error.message };
    }
    status.textContent = reply.ok ? 'ok' : 'failed';
    status.className = reply.ok ? 'ok' : 'failed';
    if (op === 'get' && reply.ok) result.textContent = reply.value ?? '';
    if (!reply.ok) {
      detail.textContent =
        secretProblems[reply.error] ??
        (op === 'get' ? 'Nothing is stored under this name.' : reply.error ?? '');
    }
    refreshActivity();
  }

  $('secret-store').addEventListener('click', () => secret('set'));
  $('secret-read').addEventListener('click', () => secret('get'));
  $('secret-delete').addEventListener('click', () => secret('delete'));

  // --- status and activity ----------------------------------------------------------------

  function describe(entry) {
    return Object.entries(entry)
      .filter(([key]) => key !== 'event' && key !== 'time')
      .map(([key, value]) => `${key}: ${typeof value === 'string' ? value : JSON.stringify(value)}`)
      .join(', ');
  }

  function renderActivity(entries) {
    const list = $('activity-list');
    const items = entries
      .slice()
      .reverse()
      .map((entry) => {
        const item = document.createElement('li');
        const time = document.createElement('time');
        const stamp = new Date(entry.time);
        time.textContent = Number.isNaN(stamp.getTime()) ? '' : stamp.toLocaleTimeString();
        const event = document.createElement('span');
        event.className = 'event';
        event.textContent = entry.event;
        const detail = document.createElement('span');
        detail.className = 'detail';
        detail.textContent = describe(entry);
        item.append(time, event, detail);
        return item;
      });
    list.replaceChildren(...items);
    $('activity-empty').hidden = items.length > 0;
  }

  function refreshActivity() {
    if (!token || current !== 'overview') return;
    api('/api/activity')
      .then((data) => renderActivity(Array.isArray(data.entries) ? data.entries : []))
      .catch(() => {});
  }

  async function refreshStatus() {
    $('platform-host').textContent = location.host;
    $('platform-shell').textContent = bridge ? 'Quendrix window' : 'none (plain browser)';
    showScheme();
    if (!token) {
      $('status-engine').textContent = 'No access key';
      notify('This page needs its access key: open the full address that the engine printed.', true);
      return;
    }
    try {
      const status = await api('/api/status');
      $('status-engine').textContent = 'Running on this computer';
      $('status-keychain').textContent = status.keychain ? 'Connected' : 'Not available';
      await refreshAccount();
    } catch (error) {
      $('status-engine').textContent = `Unreachable (${error.message})`;
    }
  }

  setInterval(() => {
    if (!document.hidden) refreshActivity();
  }, activityRefreshMs);

  newSignInLink();
  refreshStatus();
  refreshActivity();

  // Two animation frames after load the page has been painted at least once.
  window.addEventListener('load', () => {
    requestAnimationFrame(() => requestAnimationFrame(() => report('page-ready', { scheme: scheme() })));
  });
})();
