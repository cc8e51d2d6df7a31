#!/usr/bin/env python3
"""Writes the server's food and recipe content (server/content/foods/*.json) from the tables in
server/content/foods/source/ and the rule table in server/content/rules/. Each food carries its
tags; which types it suits or should be eaten less by follows the rule table, and the texts say
why in the table's words. Hazards and medicinal herbs have lines of their own (notes.tsv). Run
it again after editing a table; the JSON is committed."""
import json, os, re, sys, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, 'server/content/foods/source')
OUT = os.path.join(ROOT, 'server/content/foods')
RULES = os.path.join(ROOT, 'server/content/rules')

TYPES = {'A': '平和', 'B': '气虚', 'C': '阳虚', 'D': '阴虚', 'E': '痰湿', 'F': '湿热', 'G': '血瘀', 'H': '气郁', 'I': '特禀'}
NATURE_TAGS = {'寒': 'cold', '凉': 'cool', '平': 'neutral', '温': 'warm', '热': 'hot'}
ALLERGENS = ['soy', 'fish', 'shellfish', 'egg', 'wheat', 'peanut', 'tree-nuts', 'milk', 'allergen-other']
# Foods that must carry a line of their own: the rule table cannot say how to handle them.
NEEDS_NOTE = {'herb', 'raw-toxic', 'drug-interaction', 'cured-meat', 'alcohol'}

KIND_WORDS = {
    'leafy': '蔬菜', 'root': '根茎类蔬菜', 'gourd': '瓜茄类蔬菜', 'fungus': '食用菌', 'fruit': '水果',
    'grain': '谷物主食', 'bean': '豆类及豆制品', 'nut': '坚果种子', 'meat': '畜肉', 'poultry': '禽肉',
    'egg': '蛋奶', 'fish': '鱼类', 'shell': '水产海味', 'tea': '茶饮花草', 'spice': '调味品', 'herb': '药食两用的食材',
}

# Foods whose kind's texts would name the wrong thing: a group of their own.
GROUPS = {
    'dried': '大枣 红枣干 桂圆干 葡萄干 芒果干 乌梅 话梅 罗汉果',
    'dairy': '牛奶 酸奶 羊奶 奶酪',
    'seaweed': '海带 紫菜 裙带菜',
    'made-grain': '面条 馒头 全麦面包 年糕 藕粉 芋圆 粉丝',
    'offal': '猪血 鸭血 猪肝 牛百叶',
    'cured': '腊肉 火腿 香肠',
    'fresh-spice': '大蒜 生姜 大葱 辣椒',
    'liquid': '醋 黄酒 酱油 橄榄油 芝麻酱 蜂蜜',
    'pod': '豇豆 四季豆 扁豆 毛豆 豌豆 蚕豆',
    'sprout': '黄豆芽 绿豆芽',
    'tofu': '豆腐 豆腐干 豆浆 红豆沙',
}
GROUP_OF = {name: g for g, names in GROUPS.items() for name in names.split()}

CHOOSE = {
    'leafy': ['{n}要挑新鲜水灵、颜色自然、没有烂斑的，发蔫、发黄或有黏滑感的不要买。', '{n}以鲜嫩脆挺、切口新鲜不发黑的为好，买回后尽快吃完。', '新鲜的{n}有光泽、摸着有弹性，放久了会发蔫变色，买回后尽快吃。'],
    'root': ['{n}要挑表皮完整、拿在手里沉甸甸的，避开有磕伤、霉点或发芽的。', '选{n}时看外形饱满、表面光滑，按压坚实不发软的更新鲜。', '{n}以个头匀称、没有裂口和虫眼的为好，放在阴凉通风处保存。'],
    'gourd': ['{n}要选表皮有光泽、颜色均匀、蒂部新鲜的，用手掂一掂，压手的水分足。', '挑{n}时看外形硬挺、没有软塌和斑痕，表皮起皱说明放久了。', '{n}以外形周正、蒂部翠绿的为佳，避开有伤口或局部发软的。'],
    'fungus': ['{n}要选形态完整、颜色自然、闻起来有清香的，表面发黏或有异味的不要买。', '干品{n}以干燥、轻盈、没有霉点的为好；鲜品要肉厚、紧实。', '挑{n}看形态饱满、色泽均匀，泡发后没有沙粒和碎渣的品质更好。'],
    'fruit': ['{n}要挑果形端正、颜色自然、表皮没有碰伤的，闻起来有果香说明成熟度好。', '选{n}时轻捏果实，有弹性而不软烂的正好；掂一掂，同样大小的选重一些的。', '{n}以表皮光亮、果蒂新鲜的为好，买回后放在阴凉处并尽快吃完。'],
    'grain': ['{n}要选颗粒饱满、大小均匀、没有碎粒和虫蛀的，闻起来有自然的谷香。', '购买{n}时看色泽自然，抓一把不粘手、没有粉尘和霉味的更好。', '{n}以当年的新货为佳，买回后密封放在阴凉干燥处，防潮防虫。'],
    'bean': ['{n}要挑颗粒或豆荚饱满、颜色自然的，避开发霉、虫蛀和干瘪的。', '选购{n}时闻一闻，有豆香、没有酸味的新鲜；散装的注意看是否干净。', '{n}以色泽均匀、形态完整的为好，豆制品注意看生产日期并冷藏保存。'],
    'nut': ['{n}要选颗粒饱满、干净的，有哈喇味的说明已经变质，不要再吃。', '挑{n}时看色泽自然、没有霉斑，原味的比调味炒制的更适合日常吃。', '{n}买回后密封放在阴凉干燥处，一次不要买太多，开封后尽快吃完。'],
    'meat': ['{n}要选颜色鲜红或粉红、有光泽、按压后能很快回弹的，表面发黏有异味的不要买。', '新鲜的{n}肌肉纹理清晰、脂肪洁白，切面不渗血水。', '挑{n}时闻一闻，应只有淡淡的肉腥味；买回后分装冷冻，避免反复解冻。'],
    'poultry': ['{n}以皮色自然、肉质紧实有弹性的为好，表皮发暗或发黏说明不新鲜。', '选{n}时看皮肤和切口，颜色正常、没有淤血的更放心。', '购买{n}尽量选正规渠道检疫过的，买回后生熟分开处理。'],
    'egg': ['{n}要选外观干净、没有裂纹的，冷藏保存并留意保质期。', '挑选{n}时看蛋壳完整、日期新近，摇一摇没有晃动声的新鲜。', '{n}买回后放在冰箱冷藏，磕开后有异味的不要吃。'],
    'fish': ['{n}要看眼睛清亮饱满、鳃色鲜红、鳞片完整，按压鱼身有弹性。', '新鲜的{n}闻起来只有淡淡的水腥味，鱼腹不胀、不破。', '选{n}时活鱼最好；冰鲜的要肉质紧实、表面没有黏液和异味。'],
    'shell': ['{n}要选鲜活或冰鲜良好的，闻着没有异味，颜色和形态自然的更新鲜。', '挑{n}时看外形完整、颜色自然，干品要干燥、没有霉变。', '{n}以来源清楚、正规渠道购买的为好，买回后尽快处理并彻底做熟。'],
    'tea': ['{n}要选色泽自然、香气纯正、干燥没有霉味的，颜色过于鲜艳的要当心。', '挑{n}时闻香看形，碎末少、杂质少的品质更好；密封避光保存。', '{n}以当季新货为好，开封后密封放在干燥处，受潮发霉、有异味的不要再用。'],
    'spice': ['{n}要选正规厂家生产、包装完好的，散装的注意看有没有受潮和异味。', '挑选{n}时看色泽和气味自然，受潮、变色的不要买。', '{n}买回后密封放在阴凉处，用干净的勺子取用，避免受潮。'],
    'herb': ['{n}要到正规药店或超市购买，选形态完整、颜色自然、气味纯正的。', '挑{n}时注意有没有虫蛀和霉变，颜色过于鲜亮的可能经过熏染。', '{n}买回后放在干燥通风处，或者密封冷藏，防止受潮生虫。'],
    'dried': ['{n}要选干燥、颜色自然、没有霉点和虫蛀的，颜色过于鲜艳的可能加了色素。', '挑{n}时看配料表，糖和添加剂少的更好；开封后密封，放在阴凉干燥处。'],
    'dairy': ['{n}要看清生产日期和保质期，包装完好、不胀袋不胀盒，买回后冷藏。', '选{n}时看配料表和营养成分表，开封后冷藏，尽快吃完。'],
    'seaweed': ['干的{n}要选颜色自然、干燥、没有霉点和沙粒的，颜色过于鲜艳的要当心。', '{n}买回后密封放在干燥处，泡发后要洗净，尽快吃完。'],
    'made-grain': ['{n}要看清配料表和生产日期，选包装完好、没有霉点和异味的。', '购买{n}时选正规厂家或现做现卖的，买回后尽快吃完，发霉的不要吃。'],
    'offal': ['{n}要到正规渠道购买，选颜色自然、没有异味的，买回后彻底洗净、做熟。', '挑{n}时闻一闻，有异味、发黏的不要买，买回后尽快吃完。'],
    'fresh-spice': ['{n}要挑新鲜饱满、表皮完整、没有霉烂的，放在阴凉通风处保存。', '选{n}时看颜色自然、摸着硬实，发软、发霉的不要买。'],
    'liquid': ['{n}要选正规厂家生产、包装完好的，看清配料表和生产日期，开封后盖紧放在阴凉处。', '买{n}时看清配料表，开封后盖紧，放在阴凉避光处，尽快用完。'],
    'pod': ['{n}要挑豆荚饱满、颜色鲜绿、掐着脆嫩的，发黄、干瘪或有虫眼的不要买。', '新鲜的{n}豆荚有光泽、摸着硬挺，买回后尽快吃完。'],
    'sprout': ['{n}要选芽身挺直、颜色自然、带点根须的，特别白胖、没有根须的不要买。', '新鲜的{n}脆嫩有光泽，发黄、发黏或有异味的不要买，买回后尽快吃完。'],
    'tofu': ['{n}要选正规厂家或新鲜现做的，看清生产日期，有酸味、发黏的不要买，买回后冷藏。', '买{n}时闻一闻，有豆香、没有酸味的新鲜，买回后冷藏并尽快吃完。'],
    'cured': ['{n}要选正规厂家生产、包装完好的，看清生产日期和配料表，颜色过于鲜红的可能加了色素。', '挑{n}时看表面干爽、没有霉斑和哈喇味，买回后放在阴凉处，尽快吃完。'],
}

NUTRITION = {
    'leafy': '膳食纤维、维生素C、胡萝卜素、叶酸以及钾、钙、镁等矿物质',
    'root': '碳水化合物、膳食纤维、维生素C和钾',
    'gourd': '水分、维生素C、膳食纤维和钾，热量较低',
    'fungus': '膳食纤维、多糖、B族维生素和多种矿物质',
    'fruit': '水分、果糖、维生素C、膳食纤维和多种植物化合物',
    'grain': '碳水化合物、B族维生素、膳食纤维和植物蛋白',
    'bean': '植物蛋白、膳食纤维、钙、钾和B族维生素',
    'nut': '不饱和脂肪酸、植物蛋白、维生素E和镁、锌等矿物质',
    'meat': '优质蛋白、铁、锌和维生素B12',
    'poultry': '优质蛋白、B族维生素和磷、铁等矿物质',
    'egg': '优质蛋白、脂肪、维生素A、维生素D和钙',
    'fish': '优质蛋白、不饱和脂肪酸、维生素D和硒',
    'shell': '优质蛋白、锌、硒、碘和钙',
    'tea': '多酚类物质、芳香成分和少量矿物质，几乎不含热量',
    'spice': '少量的矿物质和风味物质，主要用于调味',
    'herb': '多种天然成分，传统上多用于药膳调养，日常吃的量很少，不必靠它补充营养',
    'dried': '浓缩的糖分、膳食纤维和钾等矿物质，吃时要控制量',
    'dairy': '优质蛋白、钙、维生素A和B族维生素',
    'seaweed': '碘、膳食纤维、钙和多种矿物质，热量很低',
    'made-grain': '碳水化合物和少量植物蛋白',
    'offal': '蛋白质、铁和多种维生素',
    'cured': '蛋白质和脂肪，但盐分很多',
}
NUTRITION_TAIL = ['日常吃可以补充这些营养。', '搭配其他食物，营养更全面。', '适量常吃有助于饮食多样。']

# Per-type texts for a food that suits.
SUITS = {
    'A': ['体质平和的人饮食讲究均衡多样，{n}可以放进日常的菜单。', '平和质的人脾胃调和，{n}适量常吃就好，注意搭配别的食物。'],
    'B': ['气虚的人容易疲乏、气短、说话没力气，{n}能帮助补养脾胃之气。', '气虚质的人脾胃偏弱，{n}能帮着调养，可以常吃。'],
    'C': ['阳虚的人怕冷、手脚发凉，{n}不寒不凉，有助于温养身体，冬天尤其适合。', '阳虚质的人喜暖怕凉，{n}性质温和，不会加重寒象，可以常吃。'],
    'D': ['阴虚的人常觉口干咽燥、手足心热，{n}有滋润的作用。', '阴虚质的人体内偏燥，{n}有滋润的一面，可以常吃。'],
    'E': ['痰湿的人多体形偏胖、身体困重，{n}有助于健脾祛湿。', '痰湿质的人饮食宜清淡，{n}不油腻，能帮助化湿。'],
    'F': ['湿热的人容易面部出油、口苦、长痘，{n}清热利湿，比较适合。', '湿热质的人宜吃清淡偏凉的食物，{n}正合适。'],
    'G': ['血瘀的人气血运行不畅，{n}有活血的作用，适量常吃有好处。', '血瘀质的人面色容易晦暗，{n}能帮助气血流通。'],
    'H': ['气郁的人情绪容易低落、胸闷，{n}能理气解郁，让人舒畅。', '气郁质的人宜吃行气的食物，{n}可以常吃。'],
    'I': ['特禀质的人容易过敏，{n}不在常见的致敏食物之列，不过每个人过敏的东西不同，吃后不舒服就停下。', '过敏体质的人选择食物要谨慎，{n}一般比较合适，第一次吃先少量试试。'],
}
SUITS_DRINK_A = '体质平和的人可以适量{drink}，换着花样喝，不必天天同一种。'
SUITS_SPICE_A = '体质平和的人用{n}调味就好，用量不必多。'
NEUTRAL = ['{n}对{t}质的人没有特别的宜忌，按平常的量吃就好。', '{t}质的人可以适量吃{n}，注意不要偏食。']
NEUTRAL_DRINK = ['{n}对{t}质的人没有特别的宜忌，适量喝就好。', '{t}质的人可以适量{drink}，不必天天喝。']
# A food that is harmful when handled wrongly is never said to have nothing to watch for.
NEUTRAL_HAZARD = '{t}质的人可以适量吃{n}，吃前留意它的处理方法和禁忌。'
NEUTRAL_HERB = '{n}是药材，{t}质的人不必特意用它，想用来调养先问问医生或药师。'
SUITS_HERB = '传统上认为{n}能{eff}，常用于{t}质的调养。'
# Said after any advice in favour of a food with these tags.
FAVOUR_TAILS = [('herb', '它是药材，用它调养前请先问医生或药师。'),
                ('drug-interaction', '它会影响一些常用药物的效果，正在服药的人先问医生或药师。'),
                ('raw-toxic', '要按正确的方法处理、彻底做熟再吃。')]
# Kinds and groups whose nutrition needs no encouragement to eat more.
NO_NUTRITION_TAIL = {'herb', 'spice', 'cured', 'dried'}

# What to watch out for, per tag, said of the food itself (the rule table speaks to a person).
TABOO = {
    'salt': '含盐较多，高血压和肾病患者少吃，烹调时不必再多放盐',
    'sugar': '含糖较多，控制血糖和体重的人要限量',
    'starch': '淀粉较多，吃了要相应减少主食',
    'fat': '油脂和热量偏高，一次不宜多吃',
    'cholesterol': '胆固醇偏高，血脂高的人控制用量',
    'purine': '嘌呤偏高，尿酸高和痛风的人少吃',
    'potassium': '含钾较多，肾功能不好的人要限量',
    'caffeine': '含咖啡因，睡眠不好、心慌的人下午以后少喝，也不宜空腹饮用',
    'spicy': '辛辣刺激，胃病发作、口腔溃疡和皮肤病期间少吃',
    'dry-heat': '性质燥热，容易上火的人少吃',
    'iodine': '含碘丰富，甲状腺功能亢进的人不宜吃',
    'goitrogen': '甲状腺功能减退的人不宜大量生吃',
    'coarse': '不太好消化，胃溃疡和消化不良的人少吃，可以切碎煮软',
    'acid': '酸性较强，胃酸过多的人不要空腹吃',
    'gas': '吃多了容易胀气，肠胃敏感的人少吃',
    'lactose': '乳糖不耐受的人喝了容易腹胀腹泻，可以少量多次或换成低乳糖的品种',
    'oxalate': '草酸较多，烹调前先焯水',
    'fawu': '是常说的发物，皮肤病、过敏和旧病容易复发的人少吃',
    'soy': '是大豆制品，属于常见的致敏食物，对大豆过敏的人不要吃',
    'fish': '是鱼类，属于常见的致敏食物，对鱼过敏的人不要吃',
    'shellfish': '是虾蟹贝类海鲜，属于常见的致敏食物，过敏的人不要吃',
    'egg': '是蛋类，属于常见的致敏食物，对蛋过敏的人不要吃',
    'wheat': '含有麸质，属于常见的致敏食物，对小麦过敏或不耐受麸质的人不要吃',
    'peanut': '是花生，属于常见的致敏食物，对花生过敏的人一点也不要吃',
    'tree-nuts': '是坚果，属于常见的致敏食物，对坚果过敏的人不要吃',
    'milk': '是奶制品，属于常见的致敏食物，对奶过敏的人不要食用',
    'allergen-other': '是较常见的致敏食物，过敏体质的人第一次吃要少量尝试',
}
# The word that shows a food's own line has said what a tag's line would.
SAID = dict({'purine': '嘌呤', 'salt': '盐', 'sugar': '糖', 'fat': '油', 'caffeine': '咖啡因', 'fawu': '发物'},
            **{tag: '过敏' for tag in ALLERGENS})
NATURE_TABOO = {'寒': '性寒，脾胃虚寒、容易腹泻的人以及经期女性不宜多吃', '热': '性热，容易上火、口舌生疮时要少吃'}

# The picture drawn for a food: its kind's shape, or a closer one its name asks for.
PICTURE_BY_NAME = [
    ('奶酪', 'cheese'), ('豆浆', 'milk'), ('奶', 'milk'), ('豆腐', 'tofu'), ('香干', 'tofu'), ('腐竹', 'tofu'),
    ('海带', 'seaweed'), ('紫菜', 'seaweed'), ('裙带菜', 'seaweed'), ('虾', 'shrimp'), ('蟹', 'crab'),
    ('辣椒', 'chili'), ('花椒', 'pile'), ('醋', 'bottle'), ('酱油', 'bottle'), ('黄酒', 'bottle'), ('橄榄油', 'bottle'),
    ('蜂蜜', 'bottle'), ('芝麻酱', 'bottle'), ('生姜', 'root'), ('大葱', 'leafy'), ('叶', 'leafy'), ('薄荷', 'leafy'),
    ('花', 'flower'), ('汤', 'cup'), ('水', 'cup'), ('茶', 'cup'),
]
KIND_PICTURE = {'leafy': 'leafy', 'root': 'root', 'gourd': 'gourd', 'fungus': 'mushroom', 'fruit': 'fruit',
                'grain': 'grain', 'bean': 'bean', 'nut': 'nut', 'meat': 'meat', 'poultry': 'drumstick',
                'egg': 'egg', 'fish': 'fish', 'shell': 'shell', 'tea': 'cup', 'spice': 'pile', 'herb': 'slices'}


def picture_for(name, kind):
    if kind in ('fruit', 'gourd', 'root', 'nut', 'fish', 'meat', 'grain', 'leafy', 'fungus'):
        return KIND_PICTURE[kind]
    for part, shape in PICTURE_BY_NAME:
        if part in name:
            return shape
    return KIND_PICTURE[kind]


def pick(options, key):
    return options[zlib.crc32(key.encode()) % len(options)]


def months(text):
    if text == 'all':
        return list(range(1, 13))
    a, b = map(int, text.split('-'))
    return list(range(a, b + 1)) if a <= b else list(range(a, 13)) + list(range(1, b + 1))


def has(effect, words):
    return any(w in effect for w in words.split('|'))


def load_rules():
    """The rule table as the server reads it: per type and per disease, the never-rows and
    caution-rows with their lines (the common rows added where a group does not name the tag)."""
    tags = {t['id']: t for t in json.load(open(os.path.join(RULES, 'tags.json'), encoding='utf-8'))['tags']}
    table = json.load(open(os.path.join(RULES, 'rules.json'), encoding='utf-8'))

    def rows(items, who):
        out = []
        for row in items:
            tag, text = (row, None) if isinstance(row, str) else (row['tag'], row['text'])
            if tag not in tags: sys.exit('rules.json: %s: unknown tag %s' % (who, tag))
            out.append((tag, text or tags[tag]['caution'].replace('{who}', who)))
        return out

    def group(item, who, common, cautions):
        never, caution = rows(item['never'], who), rows(item.get('caution', []), who) if cautions else []
        named = {t for t, _ in never + caution}
        never += [r for r in rows(common.get('never', []), who) if r[0] not in named]
        if cautions: caution += [r for r in rows(common.get('caution', []), who) if r[0] not in named]
        return {'name': item['name'], 'never': never, 'caution': caution}

    types = {t['code']: group(t, t['name'] + '质的人', table.get('everyType', {}), False) for t in table['types']}
    diseases = {str(d['id']): group(d, d.get('who', d['name'] + '患者'), table.get('everyDisease', {}), True)
                for d in table['diseases']}
    return tags, types, diseases


def first_rule(rules, tags):
    for tag, text in rules:
        if tag in tags: return text
    return None


def verdicts(f, types):
    tags, eff, nature = f['tags'], f['effect'], f['nature']
    avoid = {t for t, g in types.items() if first_rule(g['never'], tags)}
    warming = not tags & {'spicy', 'dry-heat'}
    allergen = tags & set(ALLERGENS)
    suits = set()
    if not tags & {'herb', 'drug-interaction'} and (nature == '平' or (nature in '温凉' and warming)): suits.add('A')
    if has(eff, '补气|益气|健脾|补中|补虚|养胃|和胃') and nature != '寒': suits.add('B')
    if nature in '温热' or (nature == '平' and has(eff, '温中|温阳|补肾|散寒|暖|助阳|壮阳|温肾|益肾|固肾')): suits.add('C')
    if has(eff, '滋阴|养阴|润燥|生津|润肺|滋补') and nature != '热': suits.add('D')
    if has(eff, '祛湿|渗湿|利水|化痰|消痰|利湿|燥湿|化湿|健脾|除湿'): suits.add('E')
    if has(eff, '清热|湿热|利湿|解毒|清暑|解暑|除热|泻火') and nature not in '温热': suits.add('F')
    if has(eff, '活血|散瘀|化瘀|通络|和血|去瘀|行瘀|散血|消肿'): suits.add('G')
    if has(eff, '理气|疏肝|解郁|行气|下气|宽胸|宣郁|开郁|安神|宽中'): suits.add('H')
    if has(eff, '固表|益气|补气|健脾|补中') and not allergen: suits.add('I')
    return sorted(suits - avoid), sorted(avoid)


def taboo_text(f):
    n, tags = f['name'], f['tags']
    parts = [f['note']['hazard']] if 'hazard' in f['note'] else []
    said = ''.join(parts)
    # What a food's own line already says is not said again.
    if f['nature'] in NATURE_TABOO and '性' + f['nature'] not in said: parts.append(NATURE_TABOO[f['nature']])
    for tag in f['tag_order']:
        if tag in TABOO and SAID.get(tag, '\0') not in said: parts.append(TABOO[tag])
    if f['kind'] == 'herb' and not parts:
        parts.append('药食两用，日常少量入菜或泡水即可，想用它调养身体先问问医生或药师')
    if f['kind'] == 'bean' and '豆' in n and n.endswith(('角', '豆')) and f['months'] != 'all' and 'raw-toxic' not in tags:
        parts.append('鲜豆一定要彻底煮熟再吃')
    # A food's own line says how to handle it; seaweed is not a raw-meat risk.
    if f['kind'] in ('fish', 'shell', 'meat', 'poultry') and not said and GROUP_OF.get(n) != 'seaweed':
        parts.append('务必彻底做熟，生熟砧板分开')
    if not parts:
        if f['nature'] == '平':
            return pick(['{n}性质平和，一般人都可以吃，注意适量、多样搭配。', '{n}没有特别的禁忌，一般人群均可食用，吃时细嚼慢咽。'], n).format(n=n)
        return '{n}性{nat}，没有特别的禁忌，一般人群按常量食用即可，不必一次吃得太多。'.format(n=n, nat=f['nature'])
    # A food's own line that starts with its name needs no "name：" before it.
    return ('' if parts[0].startswith(n) else n + '：') + '；'.join(parts) + '。'


def description_text(f):
    n, al = f['name'], f['aliases']
    m = f['months']
    if m == 'all':
        season = pick(['一年四季都能买到。', '四季常见，随时可以买到。'], n)
    else:
        a, b = m.split('-')
        season = pick(['以{a}月到{b}月最为当令，这时吃味道最好。', '每年{a}月到{b}月上市最多。'], n).format(a=a, b=b)
    alias = ('又名' + '、'.join(al) + '，') if al else ''
    kind = '药材' if 'herb' in f['tags'] else KIND_WORDS[f['kind']]
    return '{n}，{alias}属于{k}。{n}性{nat}、味{taste}，传统上认为它能{eff}。{season}'.format(
        n=n, alias=alias, k=kind, nat=f['nature'], taste=f['taste'], eff=f['effect'], season=season)


def drink_words(n):
    """How drinking it is said: a drink is drunk, a leaf or flower is steeped first."""
    return '喝' + n if n.endswith(('茶', '水', '汤', '浆')) else '用' + n + '泡水喝'


def build_food(i, f, types):
    n, tags = f['name'], f['tags']
    drink = f['kind'] == 'tea' or n.endswith(('茶', '水', '汤', '浆'))
    suits, avoid = verdicts(f, types)
    herb = 'herb' in tags
    advices = {}
    for t, name in TYPES.items():
        if t in suits:
            text = pick(SUITS[t], n + t)
            if t == 'A' and drink: text = SUITS_DRINK_A
            if t == 'A' and f['kind'] == 'spice': text = SUITS_SPICE_A
            # A herb is not for eating often: it says what it is used for, then to ask.
            text = SUITS_HERB.format(n='{n}', eff=f['effect'], t=name) if herb else '传统上认为{n}能' + f['effect'] + '。' + text
            text += ''.join(tail for tag, tail in FAVOUR_TAILS if tag in tags)
            advices[t] = {'color': '1', 'tag': '宜', 'label': name + '宜', 'title': name + '质宜吃',
                          'description': text.format(n=n, drink=drink_words(n)), 'msgtag': '推荐'}
        elif t in avoid:
            advices[t] = {'color': '3', 'tag': '忌', 'label': name + '忌', 'title': name + '质少吃',
                          'description': n + first_rule(types[t]['never'], tags) + '。', 'msgtag': '提醒'}
        else:
            if herb: text = NEUTRAL_HERB
            elif tags & NEEDS_NOTE: text = NEUTRAL_HAZARD
            else: text = pick(NEUTRAL_DRINK if drink else NEUTRAL, n + t)
            advices[t] = {'color': '2', 'tag': '平', 'label': '适量', 'title': name + '质适量吃',
                          'description': text.format(n=n, t=name, drink=drink_words(n)), 'msgtag': '参考'}
    group = GROUP_OF.get(n, 'herb' if herb else f['kind'])
    nutrition = f['note'].get('nutrition')
    if not nutrition:
        nutrition = n + '含有' + NUTRITION.get(group, NUTRITION[f['kind']])
        extra = [{'purine': '嘌呤含量偏高', 'potassium': '含钾较多', 'iodine': '含碘很丰富', 'cholesterol': '胆固醇含量较高',
                  'starch': '淀粉较多', 'oxalate': '草酸含量较高'}[t] for t in f['tag_order']
                 if t in ('purine', 'potassium', 'iodine', 'cholesterol', 'starch', 'oxalate')]
        if extra: nutrition += '；' + '，'.join(extra)
        nutrition += '。'
        if group not in NO_NUTRITION_TAIL and f['kind'] not in NO_NUTRITION_TAIL: nutrition += pick(NUTRITION_TAIL, n)
    choose = f['note'].get('choose') or pick(CHOOSE[group], n).format(n=n)
    return {
        'foodid': str(i), 'foodname': n, 'aliases': f['aliases'], 'kind': f['kind'], 'colour': f['colour'],
        'picture': picture_for(n, f['kind']),
        'nature': f['nature'], 'tags': f['tag_order'] + [NATURE_TAGS[f['nature']]],
        'months': months(f['months']), 'tonic': f['tonic'],
        'suits': suits, 'avoid': avoid,
        'choose': choose, 'taboo': taboo_text(f),
        'nutrition': nutrition, 'description': description_text(f),
        'advices': advices,
    }


def read_table(name, width):
    rows = []
    with open(os.path.join(SRC, name), encoding='utf-8') as fh:
        for number, line in enumerate(fh, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'): continue
            cells = line.split('|')
            if len(cells) != width:
                sys.exit('%s:%d: expected %d fields, got %d' % (name, number, width, len(cells)))
            rows.append(cells)
    return rows


def tag_list(text, known, where):
    tags = [x for x in text.split(',') if x]
    for tag in tags:
        if tag not in known or known[tag]['kind'] == 'nature': sys.exit('%s: unknown tag %s' % (where, tag))
    return tags


# Seasoning amounts: a recipe does not take a spice's nature or its heat.
SPICE_TAGS_LEFT_OUT = {'spicy', 'dry-heat', 'cold', 'cool', 'neutral', 'warm', 'hot'}


def main():
    known, types, diseases = load_rules()
    notes = {}
    for name, field, text in read_table('notes.tsv', 3):
        if field not in ('hazard', 'choose', 'nutrition'): sys.exit('notes.tsv: %s: unknown field %s' % (name, field))
        if field in notes.setdefault(name, {}): sys.exit('notes.tsv: %s: %s twice' % (name, field))
        notes[name][field] = text if field == 'hazard' or text.endswith('。') else text + '。'
    foods, by_name = [], {}
    for i, (name, aliases, kind, nature, taste, effect, tags, lists, month, colour) in enumerate(read_table('foods.tsv', 10), 1):
        tags = tag_list(tags, known, name)
        if kind not in KIND_WORDS or nature not in NATURE_TAGS: sys.exit('%s: bad kind or nature' % name)
        if lists not in ('', 'tonic'): sys.exit('%s: unknown list %s' % (name, lists))
        note = notes.get(name, {})
        if set(tags) & NEEDS_NOTE and 'hazard' not in note:
            sys.exit('%s: %s needs a line of its own in notes.tsv' % (name, ','.join(sorted(set(tags) & NEEDS_NOTE))))
        f = {'name': name, 'aliases': [a for a in aliases.split('、') if a], 'kind': kind, 'nature': nature,
             'taste': taste, 'effect': effect, 'tag_order': tags, 'tags': set(tags) | {NATURE_TAGS[nature]},
             'tonic': lists == 'tonic', 'months': month, 'colour': colour, 'note': note}
        food = build_food(i, f, types)
        if name in by_name: sys.exit('%s: twice' % name)
        by_name[name] = food
        foods.append(food)
    for name in notes:
        if name not in by_name: sys.exit('notes.tsv: unknown food %s' % name)
    recipes = []
    for i, (title, collection, ingredients, other, desc, steps, labels, own) in enumerate(read_table('recipes.tsv', 8), 1):
        items = []
        for name in ingredients.split('、'):
            if name not in by_name: sys.exit('%s: unknown ingredient %s' % (title, name))
            items.append(by_name[name])
        tags = []
        for x in items:
            for tag in x['tags']:
                if tag not in tags and not (x['kind'] == 'spice' and tag in SPICE_TAGS_LEFT_OUT): tags.append(tag)
        for tag in tag_list(own, known, title):
            if tag not in tags: tags.append(tag)
        avoid = sorted(t for t, g in types.items() if first_rule(g['never'], set(tags)))
        main_items = [x for x in items if x['kind'] != 'spice'] or items
        suits = sorted({t for x in main_items for t in x['suits']} - set(avoid))
        recipes.append({
            'id': str(i), 'collection': collection, 'title': title, 'desc': desc,
            'ingredients': [x['foodid'] for x in items], 'ingredint_desc': other,
            'ingredint_text': '、'.join(x['foodname'] for x in items),
            'methods': [s for s in steps.split('；') if s], 'tags': [t for t in labels.split('、') if t],
            'ruleTags': tags, 'suits': suits, 'avoid': avoid,
        })
    catalog = {
        'pageSize': 20,
        'types': TYPES,
        'categories': {
            '18': {'rule': 'suits', 'title': '适合{types}', 'titleNone': '宜吃的食物', 'color': '1'},
            '19': {'rule': 'avoid', 'title': '{types}少吃', 'titleNone': '少吃的食物', 'color': '3'},
            '20': {'rule': 'season', 'title': '{month}月当季食材', 'titleNone': '当季食材', 'color': '2'},
            '21': {'rule': 'tonic', 'title': '适合{types}的滋补食材', 'titleNone': '食疗滋补', 'color': '1'},
        },
        'searchSections': [
            {'verdict': 'good', 'title': '适合吃', 'color': '1'},
            {'verdict': 'neutral', 'title': '可以适量吃', 'color': '2'},
            {'verdict': 'bad', 'title': '建议少吃', 'color': '3'},
        ],
        'collections': {'1': '家常菜', '2': '汤羹', '3': '粥点', '4': '茶饮甜品'},
        'natureTag': {'label': '性{nature}', 'color': '4'},
        'maxTags': 3,
    }
    def dump(name, data):
        with open(os.path.join(OUT, name), 'w', encoding='utf-8') as fh:
            json.dump(data, fh, ensure_ascii=False, indent=1)
            fh.write('\n')
    dump('foods.json', foods)
    dump('recipes.json', recipes)
    dump('catalog.json', catalog)
    # Every type on its own finds something in each list.
    for t in TYPES:
        good = [f for f in foods if t in f['suits']]
        bad = [f for f in foods if t in f['avoid']]
        tonic = [f for f in good if f['tonic']]
        lonely = [m for m in range(1, 13) if not [f for f in foods if t not in f['avoid'] and m in f['months'] and len(f['months']) < 12]]
        print(t, 'suits', len(good), 'avoid', len(bad), 'tonic', len(tonic), 'months without', lonely,
              'recipes', len([r for r in recipes if t not in r['avoid']]))
    print(len(foods), 'foods,', len(recipes), 'recipes')


if __name__ == '__main__':
    main()
