// The extension finds the kinsmith program as the system would run it: a path as it stands, a
// name in the folders of PATH, only a file that may be run; but never in the current folder.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { findProgram } = require('../src/program.js');

test('findProgram', (t) => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kinsmith-program-'));
    t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
    const bin = path.join(folder, 'bin');
    const other = path.join(folder, 'other');
    fs.mkdirSync(bin);
    fs.mkdirSync(other);
    fs.mkdirSync(path.join(other, 'kinsmith')); // a folder of that name is no program
    fs.writeFileSync(path.join(other, 'plain'), '');
    fs.chmodSync(path.join(other, 'plain'), 0o644);
    const program = path.join(bin, 'kinsmith');
    fs.writeFileSync(program, '#!/bin/sh\n');
    fs.chmodSync(program, 0o755);

    const PATH = ['', other, bin].join(path.delimiter);
    assert.equal(findProgram('kinsmith', { PATH }), program);
    assert.equal(findProgram('kinsmith', { PATH: other }), undefined);
    assert.equal(findProgram('kinsmith', {}), undefined);
    assert.equal(findProgram(program, { PATH: '' }), program);
    assert.equal(findProgram(path.join(other, 'kinsmith'), { PATH }), undefined);
    assert.equal(findProgram('plain', { PATH }), undefined, 'a file that may not be run');
    assert.equal(findProgram(path.join(other, 'plain'), { PATH }), undefined);

    // An empty entry of PATH stands for the current folder, which may be a workspace of
    // anyone's: the extension never runs a program from there.
    const current = process.cwd();
    process.chdir(bin);
    t.after(() => process.chdir(current));
    assert.equal(findProgram('kinsmith', { PATH: ['', other].join(path.delimiter) }), undefined);
});
