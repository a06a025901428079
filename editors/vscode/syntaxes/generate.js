#!/usr/bin/env node
// Writes kinsmith.tmLanguage.json, the TextMate grammar of the game system files (.stm), from
// the rules below: `npm run grammar` after a change here. test/grammar.test.js fails while the
// file differs from what this script makes.
//
// The file is read line by line as the program reads it: between sections a line is a header,
// an end line ("//" ... "End") closes a section, "//EOF" stops the read, and each section's
// lines have the layout of their kind. A list line is matched by one expression whose parts
// follow one another, each where the one before it ended; the line may stop after any part.
'use strict';

const fs = require('fs');
const path = require('path');

const keys = ['System', 'RaceCount', 'Races', 'SkillCount', 'Skills', 'ClassCount', 'Classes',
              'Notes', 'NotesLink', 'Names', 'Traits', 'Saves'];

function scope(name) {
    return `${name}.kinsmith`;
}

// A part of a line: an expression and the scope of each of its capturing groups, in order
// (a string, or an object with its own name and patterns).
function part(expression, ...groups) {
    return { expression, groups };
}

// The parts one after another, each one optional once the one before it matched.
function line(...parts) {
    let expression = '';
    for (let i = parts.length - 1; i >= 0; --i)
        expression = parts[i].expression + (expression ? `(?:${expression})?` : '');
    const captures = {};
    let number = 0;
    for (const { groups } of parts)
        for (const group of groups) {
            ++number;
            captures[number] = typeof group === 'string' ? { name: scope(group) } : group;
        }
    return { match: `^${expression}`, captures };
}

const separator = 'punctuation.separator';
const listSeparator = { match: '\\\\', name: scope('punctuation.separator.list') };
// A list of entries apart by "\".
function list(name) {
    return { name: scope(name), patterns: [listSeparator] };
}

// Name;Str,Dex,Con,Int,Wis,Cha,ability\ability: six fields of two characters after the first
// ";", each a sign and a digit or two digits, and each followed by one separator character.
const adjustments = [];
for (let field = 0; field < 6; ++field)
    adjustments.push(part('(?:([+-][0-9]|[0-9]{2})|(..?))', 'constant.numeric.adjustment',
                          'invalid.illegal.adjustment'),
                     part('(.)', separator));
const raceLine = line(part('([^;]*)', 'entity.name.function.race'), part('(;)', separator),
                      ...adjustments, part('(.*)', list('meta.racial-abilities')));

// Name;key ability
const skillLine = line(part('([^;]*)', 'entity.name.function.skill'), part('(;)', separator),
                       part('(.*)', 'storage.type.key-ability'));

// Name;HitDie;BAB;FRW;S;Flags: three save letters after the third ";", a separator, the skill
// points' one digit, a separator, one flag a skill. Skill points of two digits, or a character
// between the digit and its ";", are a slip: the digit's separator is then passed over by its
// place, and the flags are read from one character early.
const save = part('(?:(O)|(M)|(.))', 'constant.language.save.good',
                  'constant.character.save.moderate', 'meta.save.poor');
const classLine = line(
    part('([^;]*)', 'entity.name.function.class'), part('(;)', separator),
    part('([^;]*)', 'constant.other.hit-die'), part('(;)', separator),
    part('([^;]*)', 'support.constant.attack-progression'), part('(;)', separator), save, save,
    save, part('(.)', separator),
    part('(?:([0-9](?:[0-9]|[^;](?=;)))|(?:([0-9])|(.))(.)?)', 'invalid.illegal.skill-points',
         'constant.numeric.skill-points', 'invalid.illegal.skill-points', separator),
    part('(.*)', {
        name: scope('meta.flags'),
        patterns: [{ match: 'O', name: scope('constant.language.class-skill') }],
    }));

// Race;given\given;family\family: "*" for every race without a line of its own; at most two
// ";", a line with a third is skipped.
const namesLine = line(
    part('(?:(\\*)(?=;|$)|([^;]*))', 'constant.language.any-race', 'entity.name.function.race'),
    part('(;)', separator), part('([^;]*)', list('string.unquoted.given-names')),
    part('(;)', separator), part('([^;]*)', list('string.unquoted.family-names')),
    part('(;.*)', 'invalid.illegal.separator'));

// Label;option\option: everything after the first ";" is the options.
const traitsLine = line(part('([^;]*)', 'entity.name.function.label'), part('(;)', separator),
                        part('(.*)', list('string.unquoted.trait-options')));

// Grade;b1\b2\...\b20: a grade and the twenty bases of levels 1 to 20, each an optional sign
// and one or two digits. Any other line is skipped with a warning.
const savesLine = [
    { match: '^(Good|Moderate|Poor)(;)((?:[+-]?[0-9]{1,2}\\\\){19}[+-]?[0-9]{1,2})$',
      captures: { 1: { name: scope('constant.language.save-grade') },
                  2: { name: scope(separator) },
                  3: { name: scope('constant.numeric.save-bases') } } },
    { match: '^.+$', name: scope('invalid.illegal.saves-line') },
];

// A count: a whole number, or one with a fraction that is rounded.
const count = [
    { match: '^[ \\t]*\\+?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)[ \\t]*$',
      name: scope('constant.numeric.count') },
    { match: '^.+$', name: scope('invalid.illegal.count') },
];

// A section opened by its header, closed by an end line, or by "//EOF" (which ends the read).
function section(header, headerScope, name, lines, contentName) {
    const rule = {
        name: scope(`meta.section.${name}`),
        begin: `^(${header})$`,
        beginCaptures: { 1: { name: scope(headerScope) } },
        end: '^(//.*End)$|^(?=//EOF$)',
        endCaptures: { 1: { name: scope('keyword.control.end') } },
        patterns: [{ include: '#misplaced-header' }, ...lines],
    };
    if (contentName)
        rule.contentName = scope(contentName);
    return rule;
}

function sectionOf(key) {
    const name = key.toLowerCase();
    const header = 'keyword.control.header';
    switch (key) {
    case 'System':
        return section('//System', header, name, [], 'string.unquoted.system-name');
    case 'Notes':
        return section('//Notes', header, name, [], 'meta.notes');
    case 'NotesLink':
        return section('//NotesLink', header, name, [], 'markup.underline.link');
    case 'RaceCount':
    case 'SkillCount':
    case 'ClassCount':
        return section(`//${key}`, header, name, count);
    default:
        break;
    }
    if (key === 'Saves')
        return section('//Saves', header, name, savesLine);
    const lines = { Races: raceLine, Skills: skillLine, Classes: classLine, Names: namesLine,
                    Traits: traitsLine }[key];
    return section(`//${key}`, header, name, [lines]);
}

function grammar() {
    return {
        $schema: 'https://raw.githubusercontent.com/martinring/tmlanguage/master/tmlanguage.json',
        name: 'Simple Kinsmith System',
        scopeName: 'source.kinsmith',
        fileTypes: ['stm'],
        patterns: [
            // Nothing after "//EOF" is read.
            {
                begin: '^(//EOF)$',
                beginCaptures: { 1: { name: scope('keyword.control.directive.eof') } },
                end: '(?!)',
                contentName: scope('comment.block.not-read'),
            },
            ...keys.map(sectionOf),
            // "//Comment" is the section for remarks; a section of another key is skipped (a
            // second end line in a row, too, is the header of a section "End").
            section('//Comment', 'comment.block.header', 'comment', [], 'comment.block'),
            section('//.+', 'invalid.deprecated.header.unknown', 'skipped', [],
                    'comment.block.skipped'),
            // Between sections anything but a header fails the load.
            { match: '^.+$', name: scope('invalid.illegal.line') },
        ],
        repository: {
            // A header in a section whose end line is missing is read as a line of it.
            'misplaced-header': {
                match: `^//(?:${[...keys, 'Comment'].join('|')})$`,
                name: scope('invalid.illegal.misplaced-header'),
            },
        },
    };
}

module.exports = { grammar, keys };

if (require.main === module) {
    const file = path.join(__dirname, 'kinsmith.tmLanguage.json');
    fs.writeFileSync(file, `${JSON.stringify(grammar(), null, 2)}\n`);
}
