'use strict';

// The events that the page may report, with the fields each may carry. Anything else is refused,
// so the journal only ever holds known, bounded entries.

const views = ['overview', 'alerts', 'platforms', 'providers', 'projects'];
const schemes = ['dark', 'light'];
const themes = ['light', 'dark', 'auto'];

const maxPathLength = 4096;
const maxNameLength = 1024;

function oneOf(list) {
  return (value) => list.includes(value);
}

function text(maxLength) {
  return (value) => typeof value === 'string' && value.length <= maxLength && value.isWellFormed();
}

// event name -> { field name -> check }
const pageEvents = {
  view: { view: oneOf(views) },
  'picked-folder': { path: text(maxPathLength) },
  'picked-project-folder': { path: text(maxPathLength) },
  'file-chosen': { name: text(maxNameLength) },
  'signed-in': {},
  theme: { value: oneOf(themes) },
  'page-ready': { scheme: oneOf(schemes) },
  'scheme-changed': { scheme: oneOf(schemes) },
  'alert-closed': {},
};

// The entry to record for a report from the page, or null when the report is refused.
function pageEvent(body) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) return null;
  const { event } = body;
  if (typeof event !== 'string' || !Object.hasOwn(pageEvents, event)) return null;
  const fields = {};
  for (const [name, check] of Object.entries(pageEvents[event])) {
    if (!check(body[name])) return null;
    fields[name] = body[name];
  }
  return { event, fields };
}

module.exports = { pageEvent, views };
