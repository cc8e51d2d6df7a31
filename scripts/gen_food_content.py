#!/usr/bin/env python3
"""Writes the server's food and recipe content (server/content/foods/*.json) from the two
tables in server/content/foods/source/. Texts are composed from each food's own facts (its
nature, taste, effect, season, kind and the reasons in its flags), so every food reads
differently. Run it again after editing a table; the JSON is committed."""
import json, os, re, sys, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, 'server/content/foods/source')
OUT = os.path.join(ROOT, 'server/content/foods')

TYPES = {'A': '平和', 'B': '气虚', 'C': '阳虚', 'D': '阴虚', 'E': '痰湿', 'F': '湿热', 'G': '血瘀', 'H': '气郁', 'I': '特禀'}

# Flag -> (chronic diseases it is unsuitable for, why, what it asks of the eater).
FLAGS = {
    'sugar': (['6', '10'], '含糖较多，容易使血糖升高、热量偏高'),
    'purine': (['7'], '嘌呤含量偏高'),
    'fat': (['3', '10', '14'], '脂肪和热量较高'),
    'salt': (['1', '26'], '含盐较多'),
    'spicy': (['11', '12', '30', '31'], '辛辣刺激'),
    'allergen': (['18', '20', '30', '31'], '是较常见的致敏食物'),
    'iodine': (['8'], '含碘很丰富'),
    'goitrogen': (['9'], '含有影响碘吸收的成分'),
    'potassium': (['26'], '含钾较多'),
    'hard': (['11', '12'], '纤维粗硬，不太好消化'),
    'acid': (['12'], '酸味较重，会刺激胃酸分泌'),
    'caffeine': (['5', '28'], '含有咖啡因和茶碱，有提神作用'),
    'cold': (['16', '32'], '性质寒凉'),
    'gas': (['16'], '吃多了容易胀气'),
    'cholesterol': (['2', '3'], '胆固醇含量较高'),
    'alcohol': (['1', '7', '13', '14'], '含有酒精'),
    'lactose': (['16'], '含有乳糖'),
    'oxalate': (['26'], '草酸含量较高'),
    'hot': ([], '性质燥热'),
    'starch': ([], '淀粉较多'),
    'tonic': ([], ''),
}

KIND_WORDS = {
    'leafy': '叶菜', 'root': '根茎类蔬菜', 'gourd': '瓜茄类蔬菜', 'fungus': '食用菌', 'fruit': '水果',
    'grain': '谷物主食', 'bean': '豆类及豆制品', 'nut': '坚果种子', 'meat': '畜肉', 'poultry': '禽肉',
    'egg': '蛋奶', 'fish': '鱼类', 'shell': '水产海味', 'tea': '茶饮花草', 'spice': '调味品', 'herb': '药食两用的食材',
}

CHOOSE = {
    'leafy': ['挑选{n}时看叶片：颜色鲜绿、叶子挺括、没有黄叶和烂斑的更新鲜。', '{n}以茎叶水灵、折断时清脆、根部切口不发黑的为好，买回后尽快吃完。', '新鲜的{n}叶面有光泽、捏起来有弹性，叶子发蔫或有黏滑感的不要买。'],
    'root': ['{n}要挑表皮完整、拿在手里沉甸甸的，避开有磕伤、霉点或发芽的。', '选{n}时看外形饱满、表面光滑，按压坚实不发软的更新鲜。', '{n}以个头匀称、没有裂口和虫眼的为好，放在阴凉通风处保存。'],
    'gourd': ['{n}要选表皮有光泽、颜色均匀、蒂部新鲜的，用手掂一掂，压手的水分足。', '挑{n}时看瓜身硬挺、没有软塌和斑痕，表皮起皱说明放久了。', '{n}以外形周正、果柄翠绿的为佳，避开有伤口或局部发软的。'],
    'fungus': ['{n}要选菌盖完整、颜色自然、闻起来有清香的，表面发黏或有异味的不要买。', '干品{n}以干燥、轻盈、没有霉点的为好；鲜品要肉厚、紧实。', '挑{n}看形态饱满、色泽均匀，泡发后没有沙粒和碎渣的品质更好。'],
    'fruit': ['{n}要挑果形端正、颜色自然、表皮没有碰伤的，闻起来有果香说明成熟度好。', '选{n}时轻捏果实，有弹性而不软烂的正好；掂一掂，同样大小的选重一些的。', '{n}以表皮光亮、果蒂新鲜的为好，买回后放在阴凉处并尽快吃完。'],
    'grain': ['{n}要选颗粒饱满、大小均匀、没有碎粒和虫蛀的，闻起来有自然的谷香。', '购买{n}时看色泽自然，抓一把不粘手、没有粉尘和霉味的更好。', '{n}以当年的新货为佳，买回后密封放在阴凉干燥处，防潮防虫。'],
    'bean': ['{n}要挑颗粒或豆荚饱满、颜色自然的，避开发霉、虫蛀和干瘪的。', '选购{n}时闻一闻，有豆香、没有酸味的新鲜；散装的注意看是否干净。', '{n}以色泽均匀、形态完整的为好，豆制品注意看生产日期并冷藏保存。'],
    'nut': ['{n}要选颗粒饱满、外壳干净的，咬开后有哈喇味的说明已经变质，不要再吃。', '挑{n}时看色泽自然、没有霉斑，原味的比调味炒制的更适合日常吃。', '{n}买回后密封放在阴凉干燥处，一次不要买太多，开封后尽快吃完。'],
    'meat': ['{n}要选颜色鲜红或粉红、有光泽、按压后能很快回弹的，表面发黏有异味的不要买。', '新鲜的{n}肌肉纹理清晰、脂肪洁白，切面不渗血水。', '挑{n}时闻一闻，应只有淡淡的肉腥味；买回后分装冷冻，避免反复解冻。'],
    'poultry': ['{n}以皮色自然、肉质紧实有弹性的为好，表皮发暗或发黏说明不新鲜。', '选{n}时看眼睛、皮肤和切口，颜色正常、没有淤血的更放心。', '购买{n}尽量选正规渠道检疫过的，买回后生熟分开处理。'],
    'egg': ['{n}要选外观干净、没有裂纹的，冷藏保存并留意保质期。', '挑选{n}时看包装完整、日期新近；散装的注意闻有没有异味。', '{n}买回后放在冰箱冷藏，开封后尽快吃完。'],
    'fish': ['{n}要看眼睛清亮饱满、鳃色鲜红、鳞片完整，按压鱼身有弹性。', '新鲜的{n}闻起来只有淡淡的水腥味，鱼腹不胀、不破。', '选{n}时活鱼最好；冰鲜的要肉质紧实、表面没有黏液和异味。'],
    'shell': ['{n}要选鲜活或冰鲜良好的，闻起来有海水的清新味道，有异味的不要买。', '挑{n}时看外形完整、颜色自然，干货要干燥、没有霉变。', '{n}以来源清楚、正规渠道购买的为好，买回后尽快处理并彻底做熟。'],
    'tea': ['{n}要选色泽自然、香气纯正、干燥没有霉味的，颜色过于鲜艳的要当心。', '挑{n}时闻香看形，碎末少、杂质少的品质更好；密封避光保存。', '{n}以当季新货为好，开封后放在干燥处，受潮结块的不要再用。'],
    'spice': ['{n}要选正规厂家生产、包装完好的，散装的注意看有没有受潮和异味。', '挑选{n}时看色泽和气味自然，结块、变色的不要买。', '{n}买回后密封放在阴凉处，用干净的勺子取用，避免受潮。'],
    'herb': ['{n}要到正规药店或超市购买，选形态完整、颜色自然、气味纯正的。', '挑{n}时注意有没有虫蛀和霉变，颜色过于鲜亮的可能经过熏染。', '{n}买回后放在干燥通风处，或者密封冷藏，防止受潮生虫。'],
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
    'herb': '多糖、皂苷等成分以及少量蛋白质和矿物质',
}

NUTRITION_TAIL = ['日常吃可以补充这些营养。', '搭配其他食物，营养更全面。', '适量常吃有助于饮食多样。']

# Per-type texts: why a food that suits helps, why one that does not should wait.
SUITS = {
    'A': ['体质平和的人饮食讲究均衡多样，{n}可以放心放进日常的菜单。', '平和质的人脾胃调和，{n}按常量吃就好，注意荤素搭配。'],
    'B': ['气虚的人容易疲乏、气短、说话没力气，{n}能帮助补养脾胃之气。', '气虚质的人脾胃偏弱，{n}能帮着调养，可以常吃。'],
    'C': ['阳虚的人怕冷、手脚发凉，{n}不寒不凉，有助于温养身体，冬天尤其适合。', '阳虚质的人喜暖怕凉，{n}不会加重寒象，可以常吃。'],
    'D': ['阴虚的人常觉口干咽燥、手足心热，{n}有滋润的作用。', '阴虚质的人体内偏燥，{n}有滋润的一面，可以常吃。'],
    'E': ['痰湿的人多体形偏胖、身体困重，{n}有助于健脾祛湿。', '痰湿质的人饮食宜清淡，{n}不油腻，能帮助化湿。'],
    'F': ['湿热的人容易面部出油、口苦、长痘，{n}清热利湿，比较适合。', '湿热质的人宜吃清淡偏凉的食物，{n}正合适。'],
    'G': ['血瘀的人气血运行不畅，{n}有活血的作用，适量常吃有好处。', '血瘀质的人面色容易晦暗，{n}能帮助气血流通。'],
    'H': ['气郁的人情绪容易低落、胸闷，{n}能理气解郁，让人舒畅。', '气郁质的人宜吃行气的食物，{n}可以常吃。'],
    'I': ['特禀质的人容易过敏，{n}不属于常见的致敏食物，可以吃。', '过敏体质的人选择食物要谨慎，{n}温和少刺激，比较合适。'],
}
AVOID = {
    'A': '体质平和的人也要避免偏嗜，{n}{why}，吃多了容易打破平衡。',
    'B': '气虚的人脾胃虚弱，{n}{why}，多吃容易伤脾胃、更觉乏力。',
    'C': '阳虚的人本来就怕冷，{n}{why}，会加重手脚冰凉。',
    'D': '阴虚的人容易上火，{n}{why}，多吃会更觉口干燥热。',
    'E': '痰湿的人要少吃肥甘厚味，{n}{why}，多吃会助湿生痰。',
    'F': '湿热的人体内湿热偏盛，{n}{why}，多吃容易加重湿热。',
    'G': '血瘀的人气血运行不畅，{n}{why}，不利于血脉流通。',
    'H': '气郁的人容易紧张焦虑，{n}{why}，不宜多吃。',
    'I': '特禀质的人容易过敏，{n}{why}，最好少吃或先少量尝试。',
}
NEUTRAL = ['{n}对{t}质的人没有特别的宜忌，按平常的量吃就好。', '{t}质的人可以适量吃{n}，注意不要偏食。']

NATURE_WHY = {'寒': '性寒', '热': '性热', '凉': '性凉', '温': '性温'}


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


def verdicts(f):
    nature, flags, eff = f['nature'], set(f['flags']), f['effect']
    avoid = set()
    if nature in '寒热' or flags & {'spicy', 'hot'}: avoid.add('A')
    if nature == '寒' or 'hard' in flags: avoid.add('B')
    if nature == '寒': avoid.add('C')
    if nature == '热' or flags & {'spicy', 'hot', 'alcohol'}: avoid.add('D')
    if flags & {'fat', 'sugar'}: avoid.add('E')
    if nature == '热' or flags & {'hot', 'fat', 'alcohol', 'spicy'}: avoid.add('F')
    if nature == '寒' or flags & {'fat', 'cholesterol'}: avoid.add('G')
    if flags & {'caffeine', 'gas'}: avoid.add('H')
    if flags & {'allergen', 'spicy', 'alcohol'}: avoid.add('I')
    suits = set()
    if nature == '平' or (nature in '温凉' and not flags & {'spicy', 'hot'}): suits.add('A')
    if has(eff, '补气|益气|健脾|补中|补虚|养胃|和胃') and nature != '寒': suits.add('B')
    if nature in '温热' or (nature == '平' and has(eff, '温中|温阳|补肾|散寒|暖|助阳|壮阳|温肾|益肾|固肾')): suits.add('C')
    if has(eff, '滋阴|养阴|润燥|生津|润肺|滋补') and nature != '热': suits.add('D')
    if has(eff, '祛湿|渗湿|利水|化痰|消痰|利湿|燥湿|化湿|健脾|除湿'): suits.add('E')
    if has(eff, '清热|湿热|利湿|解毒|清暑|解暑|除热|泻火') and nature not in '温热': suits.add('F')
    if has(eff, '活血|散瘀|化瘀|通络|和血|去瘀|行瘀|散血|消肿'): suits.add('G')
    if has(eff, '理气|疏肝|解郁|行气|下气|宽胸|宣郁|开郁|安神|宽中'): suits.add('H')
    if has(eff, '固表|益气|补气|健脾|补中') and 'allergen' not in flags: suits.add('I')
    return sorted(suits - avoid), sorted(avoid)


def avoid_reason(f, t):
    flags = f['flags']
    order = {'A': ['spicy', 'hot'], 'B': ['hard'], 'D': ['spicy', 'hot', 'alcohol'], 'E': ['fat', 'sugar'],
             'F': ['fat', 'spicy', 'hot', 'alcohol'], 'G': ['fat', 'cholesterol'], 'H': ['caffeine', 'gas'],
             'I': ['allergen', 'spicy', 'alcohol']}.get(t, [])
    for flag in order:
        if flag in flags:
            return FLAGS[flag][1]
    return NATURE_WHY.get(f['nature'], '性质偏颇')


def taboo_text(f):
    parts = []
    n = f['name']
    if f['nature'] == '寒': parts.append('性寒，脾胃虚寒、容易腹泻的人以及经期女性不宜多吃')
    elif f['nature'] == '热': parts.append('性热，容易上火、口舌生疮时要少吃')
    for flag in f['flags']:
        text = {
            'sugar': '含糖较多，控制血糖和体重的人要限量',
            'purine': '嘌呤偏高，尿酸高和痛风的人少吃',
            'fat': '油脂和热量偏高，一次不宜多吃',
            'salt': '含盐较多，高血压和肾病患者少吃，烹调时不必再多放盐',
            'spicy': '辛辣刺激，胃病发作、口腔溃疡和皮肤病期间少吃',
            'allergen': '属于常见的致敏食物，过敏体质的人第一次吃要少量尝试',
            'iodine': '含碘丰富，甲状腺功能亢进的人不宜多吃',
            'goitrogen': '甲状腺功能减退的人不宜大量生吃',
            'potassium': '含钾较多，肾功能不好的人要限量',
            'hard': '纤维较粗，胃溃疡和消化不良的人少吃，可以切碎煮软',
            'acid': '酸性较强，胃酸过多的人不要空腹吃',
            'caffeine': '含咖啡因，睡眠不好的人下午以后少喝，也不宜空腹饮用',
            'gas': '吃多了容易胀气，肠胃敏感的人少吃',
            'cholesterol': '胆固醇偏高，血脂高的人控制用量',
            'alcohol': '含有酒精，肝病患者和孕妇不宜饮用',
            'lactose': '乳糖不耐受的人喝了容易腹胀腹泻，可以少量多次或换成低乳糖的品种',
            'oxalate': '草酸较多，烹调前先焯水',
        }.get(flag)
        if text: parts.append(text)
    if f['kind'] == 'bean' and '豆' in n and n.endswith(('角', '豆')) and f['months'] != 'all':
        parts.append('鲜豆一定要彻底煮熟再吃')
    if f['kind'] in ('fish', 'shell', 'meat', 'poultry'):
        parts.append('务必彻底做熟，生熟砧板分开')
    if not parts:
        if f['nature'] == '平':
            return pick(['{n}性质平和，一般人都可以吃，注意适量、多样搭配。', '{n}没有特别的禁忌，一般人群均可食用，吃时细嚼慢咽。'], n).format(n=n)
        return '{n}性{nat}，没有特别的禁忌，一般人群按常量食用即可，不必一次吃得太多。'.format(n=n, nat=f['nature'])
    return n + '：' + '；'.join(parts) + '。'


def description_text(f):
    n, al = f['name'], f['aliases']
    m = f['months']
    if m == 'all':
        season = pick(['一年四季都能买到。', '四季常见，随时可以买到。'], n)
    else:
        a, b = m.split('-')
        season = pick(['以{a}月到{b}月最为当令，这时吃味道最好。', '每年{a}月到{b}月上市最多。'], n).format(a=a, b=b)
    alias = ('又名' + '、'.join(al) + '，') if al else ''
    return '{n}，{alias}属于{k}。{n}性{nat}、味{taste}，传统上认为它能{eff}。{season}'.format(
        n=n, alias=alias, k=KIND_WORDS[f['kind']], nat=f['nature'], taste=f['taste'], eff=f['effect'], season=season)


def build_food(i, f, disease_names):
    n = f['name']
    suits, avoid = verdicts(f)
    diseases = sorted({d for flag in f['flags'] for d in FLAGS[flag][0]}, key=int)
    advices = {}
    for t, name in TYPES.items():
        if t in suits:
            advices[t] = {'color': '1', 'tag': '宜', 'label': name + '宜', 'title': name + '质宜吃',
                          'description': n + '能' + f['effect'] + '。' + pick(SUITS[t], n + t).format(n=n), 'msgtag': '推荐'}
        elif t in avoid:
            advices[t] = {'color': '3', 'tag': '忌', 'label': name + '忌', 'title': name + '质少吃',
                          'description': AVOID[t].format(n=n, why=avoid_reason(f, t)), 'msgtag': '提醒'}
        else:
            advices[t] = {'color': '2', 'tag': '平', 'label': '适量', 'title': name + '质适量吃',
                          'description': pick(NEUTRAL, n + t).format(n=n, t=name), 'msgtag': '参考'}
    notes = {}
    for d in diseases:
        why = '，'.join(FLAGS[flag][1] for flag in f['flags'] if d in FLAGS[flag][0])
        notes[d] = {'color': '3', 'tag': '慎', 'label': disease_names[d] + '慎',
                    'title': disease_names[d] + '患者少吃',
                    'description': n + why + '，' + disease_names[d] + '患者不宜多吃，饮食安排可以先问问医生。',
                    'msgtag': '提醒'}
    nutrition = n + '含有' + NUTRITION[f['kind']]
    extra = [FLAGS[flag][1] for flag in f['flags'] if flag in ('purine', 'potassium', 'iodine', 'cholesterol', 'starch', 'oxalate')]
    if extra: nutrition += '；' + '，'.join(extra)
    nutrition += '。' + pick(NUTRITION_TAIL, n)
    return {
        'foodid': str(i), 'foodname': n, 'aliases': f['aliases'], 'kind': f['kind'], 'colour': f['colour'],
        'picture': picture_for(n, f['kind']),
        'nature': f['nature'], 'months': months(f['months']), 'tonic': 'tonic' in f['flags'],
        'suits': suits, 'avoid': avoid, 'diseases': diseases,
        'choose': pick(CHOOSE[f['kind']], n).format(n=n), 'taboo': taboo_text(f),
        'nutrition': nutrition, 'description': description_text(f),
        'advices': advices, 'diseaseNotes': notes,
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


def main():
    diseases_sql = open(os.path.join(ROOT, 'resources/diseases.sql'), encoding='utf-8').read()
    disease_names = dict(re.findall(r"\('(\d+)', '\d+', '([^']+)'", diseases_sql))
    foods, by_name = [], {}
    for i, (name, aliases, kind, nature, taste, effect, flags, month, colour) in enumerate(read_table('foods.tsv', 9), 1):
        flags = [x for x in flags.split(',') if x]
        for flag in flags:
            if flag not in FLAGS: sys.exit('%s: unknown flag %s' % (name, flag))
        if kind not in KIND_WORDS or nature not in '寒凉平温热': sys.exit('%s: bad kind or nature' % name)
        f = {'name': name, 'aliases': [a for a in aliases.split('、') if a], 'kind': kind, 'nature': nature,
             'taste': taste, 'effect': effect, 'flags': flags, 'months': month, 'colour': colour}
        food = build_food(i, f, disease_names)
        if name in by_name: sys.exit('%s: twice' % name)
        by_name[name] = food
        foods.append(food)
    recipes = []
    for i, (title, collection, ingredients, other, desc, steps, tags) in enumerate(read_table('recipes.tsv', 7), 1):
        items = []
        for name in ingredients.split('、'):
            if name not in by_name: sys.exit('%s: unknown ingredient %s' % (title, name))
            items.append(by_name[name])
        main_items = [x for x in items if x['kind'] != 'spice'] or items
        avoid = sorted({t for x in main_items for t in x['avoid']})
        suits = sorted({t for x in main_items for t in x['suits']} - set(avoid))
        recipes.append({
            'id': str(i), 'collection': collection, 'title': title, 'desc': desc,
            'ingredients': [x['foodid'] for x in items], 'ingredint_desc': other,
            'ingredint_text': '、'.join(x['foodname'] for x in items),
            'methods': [s for s in steps.split('；') if s], 'tags': [t for t in tags.split('、') if t],
            'suits': suits, 'avoid': avoid,
            'diseases': sorted({d for x in items for d in x['diseases']}, key=int),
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
