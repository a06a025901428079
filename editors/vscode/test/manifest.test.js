// The extension's package.json agrees with what it ships and runs on: every VS Code that it
// declares runs its language client, and it has the project's version.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const semver = require('semver');

const manifest = require('../package.json');

test('every VS Code of engines.vscode runs the language client', () => {
    const client = require('vscode-languageclient/package.json');
    assert.ok(semver.subset(manifest.engines.vscode, client.engines.vscode),
              `${manifest.engines.vscode} within ${client.engines.vscode}`);
});

test('the extension has the version of the project', () => {
    const cmake = fs.readFileSync(path.join(__dirname, '..', '..', '..', 'CMakeLists.txt'), 'utf8');
    assert.equal(manifest.version, /\bproject\(\S+ VERSION (\S+)/.exec(cmake)[1]);
});

test('the language and its grammar name one another', () => {
    const [language] = manifest.contributes.languages;
    const [grammar] = manifest.contributes.grammars;
    assert.equal(grammar.language, language.id);
    assert.deepEqual(manifest.activationEvents, [`onLanguage:${language.id}`]);
    const file = path.join(__dirname, '..', grammar.path);
    assert.equal(JSON.parse(fs.readFileSync(file, 'utf8')).scopeName, grammar.scopeName);
});
