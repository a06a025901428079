// The grammar as VS Code applies it: vscode-textmate with vscode-oniguruma, the regular
// expression engine of VS Code itself, tokenizes the shipped default.stm and a file of mistakes
// line by line, and each kind of line must get the scopes of its parts.
//
//     node test/grammar.test.js     (after npm ci in editors/vscode)
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');
const { grammar: generatedGrammar, keys } = require('../syntaxes/generate.js');

const grammarFile = path.join(__dirname, '..', 'syntaxes', 'kinsmith.tmLanguage.json');
const defaultSystem = path.join(__dirname, '..', '..', '..', 'systems', 'default.stm');
const mistakesFile = path.join(__dirname, 'mistakes.stm');
const guide = path.join(__dirname, '..', '..', '..', 'docs', 'system-files.md');

let loaded;
function loadGrammar() {
    loaded ??= (async () => {
        const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
        await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.length));
        const registry = new textmate.Registry({
            onigLib: Promise.resolve({
                createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
                createOnigString: (text) => new oniguruma.OnigString(text),
            }),
            loadGrammar: async () =>
                textmate.parseRawGrammar(fs.readFileSync(grammarFile, 'utf8'), grammarFile),
        });
        return registry.loadGrammar('source.kinsmith');
    })();
    return loaded;
}

// Each line of the text as VS Code splits it (at CR LF, LF or a lone CR), with its tokens: the
// token's text and its innermost scope, without the grammar's ".kinsmith", and all its scopes.
async function tokenize(text) {
    const grammar = await loadGrammar();
    let state = textmate.INITIAL;
    return text.split(/\r\n|\r|\n/).map((line) => {
        const result = grammar.tokenizeLine(line, state);
        state = result.ruleStack;
        const tokens = result.tokens
            .map((token) => ({
                text: line.slice(token.startIndex, token.endIndex),
                scope: token.scopes[token.scopes.length - 1].replace(/\.kinsmith$/, ''),
                scopes: token.scopes,
            }))
            .filter((token) => token.text !== '');
        return { line, tokens };
    });
}

// The parts of a line as [text, scope] pairs, the parts next to each other of one scope joined.
function parts(tokens) {
    const joined = [];
    for (const { text, scope } of tokens) {
        const last = joined[joined.length - 1];
        if (last && last[1] === scope)
            last[0] += text;
        else
            joined.push([text, scope]);
    }
    return joined;
}

// The line of that text, the only one, or the one of that number among those of that text.
function lineOf(lines, text, occurrence) {
    const found = lines.filter((entry) => entry.line === text);
    if (occurrence === undefined)
        assert.equal(found.length, 1, `the file has one line ${JSON.stringify(text)}`);
    assert.ok(found.length > (occurrence ?? 0), `the file has the line ${JSON.stringify(text)}`);
    return found[occurrence ?? 0];
}

// The scope of every part of a line, or of its first parts where a line is long.
function expectParts(lines, text, expected, occurrence) {
    const actual = parts(lineOf(lines, text, occurrence).tokens).slice(0, expected.length);
    assert.deepEqual(actual, expected, `the parts of ${JSON.stringify(text)}`);
}

const separator = 'punctuation.separator';
const listSeparator = 'punctuation.separator.list';
const header = 'keyword.control.header';
const end = 'keyword.control.end';

test('the grammar file is what syntaxes/generate.js makes (npm run grammar)', () => {
    assert.deepEqual(JSON.parse(fs.readFileSync(grammarFile, 'utf8')), generatedGrammar());
});

test('the grammar knows every section key of the author\'s guide, and no other', () => {
    const text = fs.readFileSync(guide, 'utf8');
    const table = text.slice(text.indexOf('\n## Section keys\n'));
    const rows = table.slice(0, table.indexOf('\n\n', table.indexOf('|'))).split('\n');
    const guideKeys = rows.map((row) => /^\| `(\w+)` \|/.exec(row)?.[1]).filter(Boolean);
    assert.ok(guideKeys.length > 0, 'the guide has a table of section keys');
    assert.deepEqual([...keys].sort(), guideKeys.sort());
});

test('default.stm: every section is read, and nothing is marked as a mistake', async () => {
    const lines = await tokenize(fs.readFileSync(defaultSystem, 'utf8'));
    const eof = lines.findIndex((entry) => entry.line === '//EOF');
    assert.ok(eof > 0 && lines.slice(eof + 1).every((entry) => entry.line === ''),
              '//EOF is the last line');
    for (const { line, tokens } of lines.slice(0, eof))
        for (const token of tokens)
            assert.doesNotMatch(token.scopes.join(' '), /\b(invalid|comment)\./,
                                `${JSON.stringify(token.text)} in ${JSON.stringify(line)}`);
    // Every section but Saves, which a system without moderate saves needs not have.
    for (const key of keys.filter((key) => key !== 'Saves'))
        expectParts(lines, `//${key}`, [[`//${key}`, header]]);
    for (const entry of lines.filter((entry) => entry.line === '//End'))
        assert.deepEqual(parts(entry.tokens), [['//End', end]]);
    expectParts(lines, '//EOF', [['//EOF', 'keyword.control.directive.eof']]);
});

test('default.stm: the parts of each kind of line', async () => {
    const lines = await tokenize(fs.readFileSync(defaultSystem, 'utf8'));
    expectParts(lines, 'Classic d20 Fantasy (3.5)',
                [['Classic d20 Fantasy (3.5)', 'string.unquoted.system-name']]);
    expectParts(lines, '7', [['7', 'constant.numeric.count']]);
    expectParts(lines, '45', [['45', 'constant.numeric.count']]);
    const adjustment = 'constant.numeric.adjustment';
    expectParts(
        lines, lines.find((entry) => entry.line.startsWith('Dwarf;+0')).line,
        [['Dwarf', 'entity.name.function.race'], [';', separator], ['+0', adjustment],
         [',', separator], ['+0', adjustment], [',', separator], ['+2', adjustment],
         [',', separator], ['+0', adjustment], [',', separator], ['+0', adjustment],
         [',', separator], ['-2', adjustment], [',', separator],
         ['Medium size', 'meta.racial-abilities'], ['\\', listSeparator],
         ['Speed 20 ft., not slowed by medium or heavy armor or load', 'meta.racial-abilities']]);
    expectParts(lines, 'Knowledge (the planes);Int',
                [['Knowledge (the planes)', 'entity.name.function.skill'], [';', separator],
                 ['Int', 'storage.type.key-ability']]);
    const flags = 'meta.flags';
    const classSkill = 'constant.language.class-skill';
    expectParts(
        lines, 'Ranger;d8;1:1;OO-;6;---OOO-------OOO-O--OO--O---OO--OOO----OOO--O',
        [['Ranger', 'entity.name.function.class'], [';', separator], ['d8', 'constant.other.hit-die'],
         [';', separator], ['1:1', 'support.constant.attack-progression'], [';', separator],
         ['OO', 'constant.language.save.good'], ['-', 'meta.save.poor'], [';', separator],
         ['6', 'constant.numeric.skill-points'], [';', separator], ['---', flags],
         ['OOO', classSkill], ['-------', flags], ['OOO', classSkill]]);
    const given = 'string.unquoted.given-names';
    const family = 'string.unquoted.family-names';
    const human = lines.find((entry) => entry.line.startsWith('Human;Aldric')).line;
    expectParts(lines, human,
                [['Human', 'entity.name.function.race'], [';', separator], ['Aldric', given],
                 ['\\', listSeparator], ['Bertram', given]]);
    const humanParts = parts(lineOf(lines, human).tokens);
    const last = humanParts.findIndex(([text]) => text === 'Yselle');
    assert.deepEqual(humanParts.slice(last, last + 5),
                     [['Yselle', given], [';', separator], ['Ashdown', family],
                      ['\\', listSeparator], ['Brightwater', family]]);
    expectParts(lines, lines.find((entry) => entry.line.startsWith('Half-Orc;Agra')).line,
                [['Half-Orc', 'entity.name.function.race'], [';', separator], ['Agra', given],
                 ['\\', listSeparator], ['Brug', given]]);
    const options = 'string.unquoted.trait-options';
    expectParts(lines, lines.find((entry) => entry.line.startsWith('Quirk;')).line,
                [['Quirk', 'entity.name.function.label'], [';', separator],
                 ['Hums when thinking', options], ['\\', listSeparator],
                 ['Collects small bones', options]]);
    expectParts(lines, 'Shown scores include the race\'s ability adjustments.',
                [['Shown scores include the race\'s ability adjustments.', 'meta.notes']]);
    expectParts(lines, 'https://www.d20srd.org/',
                [['https://www.d20srd.org/', 'markup.underline.link']]);
});

test('a file of mistakes: each is marked where the program finds it', async () => {
    const lines = await tokenize(fs.readFileSync(mistakesFile, 'utf8'));
    const expect = (text, expected, occurrence) => expectParts(lines, text, expected, occurrence);
    const skipped = 'comment.block.skipped';
    const unknownHeader = 'invalid.deprecated.header.unknown';
    const misplaced = 'invalid.illegal.misplaced-header';

    // A header with a blank at its end, or in another letter case, opens a skipped section.
    expect('//Races ', [['//Races ', unknownHeader]]);
    expect('Elf;+0,+2,-2,+0,+0,+0,Low-light vision',
           [['Elf;+0,+2,-2,+0,+0,+0,Low-light vision', skipped]]);
    expect('//notes', [['//notes', unknownHeader]]);
    expect('Skipped for its letter case', [['Skipped for its letter case', skipped]]);
    // A second end line in a row is the header of a section "End", whose lines are skipped.
    const ends = lines.filter((entry) => entry.line === '//End');
    const twice = ends.findIndex((entry, i) => i > 0 &&
                                 lines.indexOf(entry) === lines.indexOf(ends[i - 1]) + 1);
    assert.ok(twice > 0, 'the file has two end lines in a row');
    assert.deepEqual(parts(ends[twice - 1].tokens), [['//End', end]]);
    assert.deepEqual(parts(ends[twice].tokens), [['//End', unknownHeader]]);
    expect('Elf;Aelith\\Ithrel', [['Elf;Aelith\\Ithrel', skipped]]);

    // Counts.
    expect('two', [['two', 'invalid.illegal.count']]);
    expect('2.5', [['2.5', 'constant.numeric.count']]);

    // Adjustments: a sign and a digit, or two digits, each followed by one separator.
    const adjustment = 'constant.numeric.adjustment';
    const badAdjustment = 'invalid.illegal.adjustment';
    expect('Orc;+2,+x,+0,-2,+0,-2,Darkvision 60 ft.',
           [['Orc', 'entity.name.function.race'], [';', separator], ['+2', adjustment],
            [',', separator], ['+x', badAdjustment], [',', separator], ['+0', adjustment]]);
    expect('Gnome;2,+0,+2,+0,+0,+0,Small',
           [['Gnome', 'entity.name.function.race'], [';', separator], ['2,', badAdjustment],
            ['+', separator], ['0,', badAdjustment], ['+', separator], ['2,', badAdjustment]]);
    expect('Kobold;+0,+0', [['Kobold', 'entity.name.function.race'], [';', separator],
                            ['+0', adjustment], [',', separator], ['+0', adjustment]]);

    // A header in a section whose end line is missing is read as a line of that section; a
    // section closes at any line that starts with "//" and ends with "End".
    expect('//Skills', [['//Skills', misplaced]], 0);
    expect('//RacesEnd', [['//RacesEnd', end]]);
    expect('//Traits', [['//Traits', misplaced]], 0);
    expect('//Traits', [['//Traits', header]], 1);
    expect('//NamesEnd', [['//NamesEnd', end]]);
    expect('//Notes', [['//Notes', misplaced]], 0);
    expect('//Notes', [['//Notes', header]], 1);
    expect('//Skills', [['//Skills', header]], 1);

    expect('Lore', [['Lore', 'entity.name.function.skill']]);

    // Skill points are one digit, and its separator is passed over by its place: two digits,
    // or a character between the digit and its ";", are marked from the first digit on.
    const name = 'entity.name.function.class';
    const dieToSaves = (die, attack) => [[die, 'constant.other.hit-die'], [';', separator],
                                         [attack, 'support.constant.attack-progression'],
                                         [';', separator]];
    const badPoints = 'invalid.illegal.skill-points';
    const flags = 'meta.flags';
    const classSkill = 'constant.language.class-skill';
    expect('Fighter;d10;1:1;OM-;12;O-',
           [['Fighter', name], [';', separator], ...dieToSaves('d10', '1:1'),
            ['O', 'constant.language.save.good'], ['M', 'constant.character.save.moderate'],
            ['-', 'meta.save.poor'], [';', separator], ['12', badPoints], [';', flags],
            ['O', classSkill], ['-', flags]]);
    expect('Bard;d6;3:4;-OO;6x;OO',
           [['Bard', name], [';', separator], ...dieToSaves('d6', '3:4'),
            ['-', 'meta.save.poor'], ['OO', 'constant.language.save.good'], [';', separator],
            ['6x', badPoints], [';', flags], ['OO', classSkill]]);
    // One save letter too few: the ";" is read as the third, the digit as the separator.
    expect('Monk;d8;3:4;OO;4;OO',
           [['Monk', name], [';', separator], ...dieToSaves('d8', '3:4'),
            ['OO', 'constant.language.save.good'], [';', 'meta.save.poor'], ['4', separator],
            [';', badPoints], ['O', separator], ['O', classSkill]]);
    expect('Rogue;d6;3:4;-O-;x;OO',
           [['Rogue', name], [';', separator], ...dieToSaves('d6', '3:4'),
            ['-', 'meta.save.poor'], ['O', 'constant.language.save.good'],
            ['-', 'meta.save.poor'], [';', separator], ['x', badPoints], [';', separator],
            ['OO', classSkill]]);

    // Names: "*" for every race without a line of its own, at most two ";".
    const given = 'string.unquoted.given-names';
    const family = 'string.unquoted.family-names';
    expect('*;Ann\\Bo;Hill\\Brook;Stone',
           [['*', 'constant.language.any-race'], [';', separator], ['Ann', given],
            ['\\', listSeparator], ['Bo', given], [';', separator], ['Hill', family],
            ['\\', listSeparator], ['Brook', family], [';Stone', 'invalid.illegal.separator']]);
    expect('Elf;Aelith\\\\Caelorn;',
           [['Elf', 'entity.name.function.race'], [';', separator], ['Aelith', given],
            ['\\\\', listSeparator], ['Caelorn', given], [';', separator]]);
    expect('Dwarf', [['Dwarf', 'entity.name.function.race']]);

    // Traits: everything after the first ";" is the options.
    const options = 'string.unquoted.trait-options';
    expect('Quirk;Hums; loudly\\Counts coins',
           [['Quirk', 'entity.name.function.label'], [';', separator],
            ['Hums; loudly', options], ['\\', listSeparator], ['Counts coins', options]]);
    expect('Demeanour', [['Demeanour', 'entity.name.function.label']]);

    // Saves: a grade and twenty bases; any other line is skipped by the program.
    expect('Moderate;+1\\+1\\+2\\+2\\+3\\+3\\+4\\+4\\+5\\+5\\+6\\+6\\+7\\+7\\+8\\+8\\+9\\+9\\+10\\+10',
           [['Moderate', 'constant.language.save-grade'], [';', separator],
            ['+1\\+1\\+2\\+2\\+3\\+3\\+4\\+4\\+5\\+5\\+6\\+6\\+7\\+7\\+8\\+8\\+9\\+9\\+10\\+10',
             'constant.numeric.save-bases']]);
    expect('moderate;+1\\+1', [['moderate;+1\\+1', 'invalid.illegal.saves-line']]);

    // Remarks, a line where a header should be, and what "//EOF" leaves unread.
    expect('//Comment', [['//Comment', 'comment.block.header']]);
    expect('Remarks of my own', [['Remarks of my own', 'comment.block']]);
    expect('A note', [['A note', 'meta.notes']]);
    expect('https://example.org/', [['https://example.org/', 'markup.underline.link']]);
    expect('A line where a header should be',
           [['A line where a header should be', 'invalid.illegal.line']]);
    expect('//EOF', [['//EOF', 'keyword.control.directive.eof']]);
    expect('//System', [['//System', header]], 0);
    expect('//System', [['//System', 'comment.block.not-read']], 1);
    expect('Not read at all', [['Not read at all', 'comment.block.not-read']]);
});

test('"//EOF" in an open section ends the read', async () => {
    const lines = await tokenize('//Races\r\nElf;+0,+0,+0,+0,+0,+0,\r\n//EOF\r\n//Races\r\n');
    assert.deepEqual(parts(lines[2].tokens), [['//EOF', 'keyword.control.directive.eof']]);
    assert.deepEqual(parts(lines[3].tokens), [['//Races', 'comment.block.not-read']]);
});
